#pragma once
// Every way a report leaves the engine, for callers that use several: PDF files, images,
// printers, report archives, and the generation runs behind them.
#include "archive_output.h"
#include "generation_run.h"
#include "image_output.h"
#include "pdf_output.h"
#include "printing.h"
