#pragma once
#include "engine/DynamicMeshVertex.h"
