#pragma once
// The label list stage as a whole, for code that uses several of its parts.

#include "labels/directory_prefix.h"
#include "labels/load_file_list.h"
#include "labels/read_label_list.h"
#include "labels/save_predictions.h"
