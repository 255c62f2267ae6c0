/*
 * Defined here because creating and destroying the child need the complete ChildReport, which
 * element.h only declares.
 */
#include "element.h"
#include "report.h"

namespace kv::report {

SubReport::SubReport() : Element(Kind::SubReport), child_(std::make_unique<ChildReport>()) {}
SubReport::~SubReport() = default;

} // namespace kv::report
