#include "filter/filter_rule_set.h"

namespace lf {

bool FilterRuleSet::IsClientAllowed(uint32_t) const {
    return true;
}

}  // namespace lf
