#include "LangTranslator.h"

// Only language-file generation looks at registered form classes, and it hands
// them to the writer of a form's texts; outside generation mode registering a
// class has no effect and the class is not remembered. The writer joins here
// with generation mode.
void RegisterFormClass(const TFormClass&) {}
