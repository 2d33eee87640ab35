// The log line formatter, registered under IBaseLogFormatter.
#pragma once

#include "BaseInterfaces.h"
#include "BaseLoggerIntf.h"

class TBaseLogFormatter : public TInterfacedObject2, public IBaseLogFormatter {
public:
  static const TInterfacedObject2Class& ClassInfo();
  const TClass& ClassType() const override;

  // Columns narrower than their text are not cut: the text stays whole and
  // the later columns move right. An indent beyond the fifth column's 50
  // characters is kept and leaves AMethodName no padding.
  std::wstring FormatLine(const std::wstring& AObjectName, const std::wstring& AUnitName, int32_t ALineNumber,
                          uint8_t AIndent, const std::wstring& AMethodName, const std::wstring& AMsg) override;
};

void BaseLog_Initialization();
