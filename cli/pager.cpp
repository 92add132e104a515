/*
 * Chooses the command string the pager runs, from two variables and a default.
 */
#include "cli/pager.h"

namespace lorix {

std::optional<std::string> pagerCommand(std::optional<std::string_view> lorixPager,
                                        std::optional<std::string_view> pager) {
  // A set but empty LORIX_PAGER still wins over PAGER and turns paging off. Only a bare "cat"
  // disables paging; "cat -u" does not.
  std::string_view chosen = lorixPager ? *lorixPager : pager ? *pager : "less";
  constexpr std::string_view blanks = " \t\n";
  auto first = chosen.find_first_not_of(blanks);
  if (first == std::string_view::npos) return std::nullopt;
  chosen = chosen.substr(first, chosen.find_last_not_of(blanks) - first + 1);
  if (chosen == "cat") return std::nullopt;
  return std::string(chosen);
}

}  // namespace lorix
