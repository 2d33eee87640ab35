/*
 * Carries a language change from the store to the messages and forms. SetCurrentLanguageIndex has
 * the store reload first, because the messages and TranslateForm then look their texts up in it.
 * The store is held by plain pointer and not freed here; without one the current index is -1 and a
 * change does nothing.
 */
#include "LangManager.h"

#include <algorithm>

#include "Application.h"
#include "ResourceStrings.h"

void TLangManager::AddChangeNotifier(TNotifyEvent aNotifier) {
  if (aNotifier) FNotifiers.push_back(std::move(aNotifier));
}

int TLangManager::CurrentLanguageIndex() const {
  return FLanguageStorage ? FLanguageStorage->CurrentLanguageIndex() : -1;
}

void TLangManager::SetCurrentLanguageIndex(int aIndex) {
  if (!FLanguageStorage || aIndex < 0 || aIndex >= static_cast<int>(FLanguageStorage->Languages().size())) return;
  FLanguageStorage->SetCurrentLanguageIndex(aIndex);
  if (FAutoTranslateStrings)
    TranslateRegisteredStrings([this](const std::wstring& aKey) { return FLanguageStorage->Translate(aKey); });
  // Runs over a copy, so a notifier that adds another cannot invalidate the loop; the added one
  // waits for the next change.
  for (const TNotifyEvent& notifier : std::vector<TNotifyEvent>(FNotifiers)) notifier(this);
  // The forms of this moment, each translated only while it still exists.
  const std::vector<TCustomForm*> forms = Application().Forms();
  for (TCustomForm* form : forms) {
    const std::vector<TCustomForm*>& existing = Application().Forms();
    if (std::find(existing.begin(), existing.end(), form) != existing.end()) TranslateForm(*form);
  }
}

void TLangManager::TranslateForm(TCustomForm& aForm) const {
  if (!FLanguageStorage || FLanguageStorage->CurrentLanguageIndex() < 0) return;
  for (TFormTextProperty& property : FormTextProperties(aForm)) {
    std::wstring text = FLanguageStorage->Translate(property.Key);
    if (!text.empty()) property.Property.Set(text);
  }
}
