// The application object: the program's title, its message processing, the
// creation of its forms and the list of the forms that exist.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"

class TCustomForm;

class TApplication : public TComponent {
public:
  TApplication();
  // Frees the forms while the list they leave still exists.
  ~TApplication() override { DestroyComponents(); }
  std::wstring ClassName() const override { return L"TApplication"; }

  const std::wstring& Title() const { return FTitle; }
  void SetTitle(const std::wstring& aTitle) { FTitle = aTitle; }
  // Handles every window message waiting at this moment, then returns.
  void ProcessMessages();
  // The application-initialization step: runs InitProc when one is installed.
  void Initialize();

  // Creates a form the way the application creates its forms: owned by the
  // application, constructed, then finished by its AfterConstruction. A form
  // whose construction fails is freed and the failure goes on. The caller
  // may free the form itself; it then leaves the application.
  template <typename T>
  T* CreateForm() {
    std::unique_ptr<T> form(new T(this));
    form->AfterConstruction();
    return form.release();
  }

  // The forms that exist, in the order they were created.
  const std::vector<TCustomForm*>& Forms() const { return FForms; }

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* aForm);
  void RemoveForm(TCustomForm* aForm);

  std::wstring FTitle;
  std::vector<TCustomForm*> FForms;
};

// The one application object of the process.
TApplication& Application();

// The hook of the application-initialization step; units chain their own in
// front of it, keeping the one they found.
using TProcedure = void (*)();
extern TProcedure InitProc;
