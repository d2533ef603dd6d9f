#pragma once

#include <Qt>

// Which keys belong to whom when a text field has the focus, and which keys
// must not repeat.
namespace KeyRouting {

// The editing keys a focused text field keeps from window shortcuts: typing,
// Backspace and Delete (with Ctrl too), Home, End and the arrows (with Shift
// or Ctrl), Return, Escape, and Ctrl+A/C/X/V/Z with redo. Without this a
// menu shortcut such as Ctrl+Backspace or Delete would trash the selected
// files while the user deletes a word in the search field.
bool textFieldKeeps(int key, Qt::KeyboardModifiers modifiers);

// Keys whose auto-repeat does nothing, so a held key never trashes file after
// file or closes and reopens the viewer.
bool ignoresAutoRepeat(int key);

// Keys the menus show that a view's own map would otherwise read as one of
// its keys (Ctrl+Up as an arrow): no view claims them, so they do what the
// menu says wherever the focus is, unless a control edits with them.
bool belongsToMenus(int key, Qt::KeyboardModifiers modifiers);

} // namespace KeyRouting
