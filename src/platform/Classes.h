// Components: the named parts of a form, each owned by another component that
// frees it, and the text properties that translation reads and writes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The root of the class library's objects.
class TObject {
public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
};

using TNotifyEvent = std::function<void(TObject* aSender)>;

// One text property of a component, read and set by its name.
struct TTextProperty {
  std::wstring Name;  // "Caption"
  std::function<std::wstring()> Get;
  std::function<void(const std::wstring&)> Set;
};

class TComponent : public TObject {
public:
  // aOwner (may be null) takes the new component and frees it with itself.
  explicit TComponent(TComponent* aOwner);
  // Frees the owned components, then leaves the owner.
  ~TComponent() override;

  // The class's own name ("TLabel", "TLogo"); a form's texts are keyed by it.
  virtual std::wstring ClassName() const = 0;

  const std::wstring& Name() const { return FName; }
  void SetName(const std::wstring& aName) { FName = aName; }
  TComponent* Owner() const { return FOwner; }
  // The owned components, in the order they were created.
  const std::vector<TComponent*>& Components() const { return FComponents; }
  // The first owned component named aName (compared exactly), or null.
  TComponent* FindComponent(std::wstring_view aName) const;

  // The component's text properties, for translation and for the extractor.
  virtual std::vector<TTextProperty> TextProperties() { return {}; }

  // Frees every owned component, the last created first.
  void DestroyComponents();

private:
  void RemoveComponent(TComponent* aComponent);

  TComponent* FOwner;
  std::wstring FName;
  std::vector<TComponent*> FComponents;
};
