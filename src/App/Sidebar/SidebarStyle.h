#pragma once

// The sidebar's look, chosen by the shell that embeds it: Classic draws on
// the window background with divider lines, Aurora (also Clay's) and Pop are
// transparent and title their sections.
enum class SidebarStyle { classic, aurora, pop };
