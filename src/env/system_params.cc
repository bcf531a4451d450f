#include "env/system_params.h"

const SystemParamTable& systemParamTable() {
  static const SystemParamTable table;
  return table;
}
