#include "uSetup.h"

TResourceString rs_err_ServiceStartError{L"Не удалось запустить службу."};
TResourceString rs_err_ServiceNotFound{L"Служба %s не найдена."};
TResourceString rs_err_FileNotExist{L"Файл не существует."};
TResourceString rs_err_FileBlocked{L"Файл недоступен или заблокирован.\r\n"};
TResourceString rs_err_ServiceNotResponding{L"Служба %s не отвечает: состояние «%s» не изменилось за %d с."};
TResourceString rs_setup_ServiceStartPending{L"ожидает запуска"};
TResourceString rs_setup_ServiceStopPending{L"ожидает остановки"};

void uSetup_Initialization() {
  RegisterResourceString(&rs_err_ServiceStartError, L"rs_err_ServiceStartError");
  RegisterResourceString(&rs_err_ServiceNotFound, L"rs_err_ServiceNotFound");
  RegisterResourceString(&rs_err_FileNotExist, L"rs_err_FileNotExist");
  RegisterResourceString(&rs_err_FileBlocked, L"rs_err_FileBlocked");
  RegisterResourceString(&rs_err_ServiceNotResponding, L"rs_err_ServiceNotResponding");
  RegisterResourceString(&rs_setup_ServiceStartPending, L"rs_setup_ServiceStartPending");
  RegisterResourceString(&rs_setup_ServiceStopPending, L"rs_setup_ServiceStopPending");
}

void uSetup_Finalization() {}
