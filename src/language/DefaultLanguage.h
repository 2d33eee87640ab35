// The machine-wide default language: one language identifier kept in
// "Settings.ini" in "HelmEquipment\" under the common application-data
// folder, section "ML", key "!DefaultLanguage", one value for every user and
// every run. Russian and English are the languages known by name; any other
// value gives way to a default that depends on the installed keyboards. The
// folder and the file are used as SettingsFolder.h describes: a refused one
// reads as no setting and is never written. The installer's calls here wait,
// bounded, for another program's brief opportunistic lock on them to be let
// go (owBounded); the settling of a run's language never waits.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SettingsFolder.h"

// The language to start in; a missing or foreign stored value is replaced in
// the file by this machine's default. Russian in generation mode, whatever
// is stored. Raises "Unable to write to %s" when that replacement fails.
LANGID GetDefaultLanguage();

struct TLanguageSetting {
  LANGID Language;
  // Why the settings were refused for safety (SettingsFolder.h), in the log's
  // words; empty when they were used or are missing.
  std::wstring Refusal;
};
// GetDefaultLanguage with the reason for a refusal. With aMayWrite false
// nothing is created or written: the stored language is read when the
// settings exist, and this machine's default stands in for a missing or
// foreign one (a run without administrator rights).
TLanguageSetting ReadDefaultLanguage(bool aMayWrite);
// The language a program's run starts in, where the settings are a
// preference and never a reason to stop: aAsked (the command line's choice)
// when given, otherwise the stored language when it can be read, otherwise
// this machine's default; Russian in generation mode. With aMayWrite,
// aAsked is stored, or else a missing or foreign stored value is replaced
// (never one that could not be read). Raises nothing about the settings:
// whatever kept them from being used, read or written is in Warnings, each
// in the log's words (a write failure with "Unable to write to %s" and the
// system's reason), in the order met. Nothing here waits for another
// program: an opportunistic lock counts as a file held (owNever).
struct TSettledLanguage {
  LANGID Language;
  std::vector<std::wstring> Warnings;
};
TSettledLanguage SettleDefaultLanguage(std::optional<LANGID> aAsked, bool aMayWrite);
// Stores NormalizeLanguage(aLanguageID); nothing in generation mode, and
// nothing where the settings are refused for safety. The current language
// stays until the setting is read again. Raises "Unable to write to %s", with
// the system's reason, when the folder or the file cannot be written.
void StoreDefaultLanguage(LANGID aLanguageID);
// aLanguageID when it is Russian or English; otherwise Russian when a Russian
// keyboard layout is loaded, English when not.
LANGID NormalizeLanguage(LANGID aLanguageID);
// Whether a Russian layout is among the keyboard layouts loaded for the user.
bool HasRussianKeyboard();
// Whether one of aLayouts is Russian: its low 16 bits name a language whose
// LOCALE_ILANGUAGE reads "0419".
bool HasRussianKeyboard(std::span<const HKL> aLayouts);
// The settings file's path; creates its folder and opens it to everyone
// (TSettingsFolder), dropping any failure of either.
std::wstring GetSettingsFileName();

// Test double seam: where the keyboard layouts loaded for the user come from.
// The system's list by default (GetKeyboardLayoutList, up to 40 layouts);
// Wine loads no second layout, so tests put their own lists here. Returns the
// source it replaces; null puts the system's back.
using TKeyboardLayoutsSource = std::vector<HKL> (*)();
TKeyboardLayoutsSource SetKeyboardLayoutsSource(TKeyboardLayoutsSource aSource);
