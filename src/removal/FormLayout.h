// Building a form's layout in code: each control named, owned by the form,
// placed on it at its design position (96 pixels per inch).
#pragma once

#include "Forms.h"

template <typename T>
T* PlaceControl(TCustomForm* aForm, const wchar_t* aName, int aLeft, int aTop, int aWidth, int aHeight) {
  T* control = new T(aForm);
  control->SetName(aName);
  control->SetParent(aForm);
  control->SetBounds(aLeft, aTop, aWidth, aHeight);
  return control;
}
