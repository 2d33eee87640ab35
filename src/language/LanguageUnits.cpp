/*
 * Pairs the translator's start-up with its shutdown.
 */
#include "LanguageUnits.h"

#include "LangTranslator.h"

std::span<const TUnit> LanguageUnits() {
  // Static, since the returned span owns nothing.
  static const TUnit units[] = {
      {"LangTranslator", LangTranslator_Initialization, LangTranslator_Finalization},
  };
  return units;
}
