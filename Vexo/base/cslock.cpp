/*
 * Each default-constructed lock gets a fresh section; only copying shares one.
 */
#include "Vexo/base/cslock.h"

CS_Lock::CS_Lock() : section_(std::make_shared<std::recursive_mutex>()) {}
