#include "app/QuorConfig.h"

TConfig::TConfig() = default;
TConfig::~TConfig() = default;
