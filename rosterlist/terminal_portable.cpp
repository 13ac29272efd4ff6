// The terminal's character set for the portable (static) programs: they
// load nothing from the system at run time, so no locale either, whose
// converters a static program can only use with the exact C library it was
// linked against. The locale's name alone tells the set (locale_name.h).
#include "terminal_environment.h"

terminal_rule environment_terminal_rule() {
  return rule_of_environment_locale_name();
}
