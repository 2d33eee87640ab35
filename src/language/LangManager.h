// The language manager: makes a language of its store current and carries
// the change to the registered messages, to whoever asked to be told, and to
// every form. Forms keep their own fonts; a language never brings one.
#pragma once

#include <vector>

#include "Classes.h"
#include "Forms.h"
#include "LangFileStorage.h"

class TLangManager : public TObject {
public:
  THashLangFileStorage* LanguageStorage() const { return FLanguageStorage; }
  void SetLanguageStorage(THashLangFileStorage* aStorage) { FLanguageStorage = aStorage; }
  // Whether a language change retranslates the registered messages.
  bool AutoTranslateStrings() const { return FAutoTranslateStrings; }
  void SetAutoTranslateStrings(bool aAutoTranslate) { FAutoTranslateStrings = aAutoTranslate; }
  // Called after each change, in the order added, with the manager as sender.
  void AddChangeNotifier(TNotifyEvent aNotifier);

  int CurrentLanguageIndex() const;
  // The language change, also when the language is current already: the
  // store reads the language's file afresh; the registered messages take
  // their texts (TranslateRegisteredStrings); the change notifiers run; then
  // every form that exists is translated, in the order the application lists
  // them. An index the store does not have changes nothing.
  void SetCurrentLanguageIndex(int aIndex);
  // Puts the current language's text for each text property of the form and
  // its components in place, looked up by form key; an empty or missing text
  // leaves the property as it is, and so does having no current language.
  void TranslateForm(TCustomForm& aForm) const;

private:
  THashLangFileStorage* FLanguageStorage = nullptr;
  bool FAutoTranslateStrings = true;
  std::vector<TNotifyEvent> FNotifiers;
};
