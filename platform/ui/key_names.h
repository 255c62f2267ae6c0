#pragma once

namespace kv::ui {

// Menus write their shortcuts with the suite's key names ("Enter" for the main Enter key, as on
// the keyboard, where the toolkit says "Return"). Installs itself once per application; called by
// whatever shows a shortcut in a menu.
void useSuiteKeyNames();

} // namespace kv::ui
