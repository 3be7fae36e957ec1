#pragma once
// Built-in resources now live with the file system in engine/platform; include that header.
#include "engine/platform/Resources.h"
