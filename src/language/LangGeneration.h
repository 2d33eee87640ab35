// Language-file generation ("GenAll"): the template file beside the program
// lists every registered message and every registered form's texts under
// their keys, ready to be translated.
#pragma once

#include <string>
#include <vector>

#include "Application.h"
#include "Forms.h"

// Registers a form class for generation: in generation mode its texts are
// written at once; otherwise nothing happens and the class is not kept.
void RegisterFormClass(const TFormClass& aFormClass);

// The header section "!", written only when no file exists yet (or an empty one).
void WriteLangFileHeader();
// Writes the form's texts to its section and deletes the keys named in aExclude.
void WriteFormStrings(const TFormClass& aFormClass, const std::vector<std::wstring>& aExclude);
// Creates a form of the class (hidden), fills aList with its texts as sorted
// key=value lines and hands the form to aForm, which the caller frees.
void CollectFormStrings(const TFormClass& aFormClass, std::vector<std::wstring>& aList, TCustomForm*& aForm);

// Starts and ends writing each registered message to "!Strings". The
// messages registered before the start are written at the end, after the
// others; a failed write raises "Unable to write to %s".
void StartStringsGeneration();
void StopStringsGeneration();
