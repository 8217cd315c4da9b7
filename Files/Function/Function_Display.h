// Function_Display: the display and window built-ins of the drawing family: the monitor's size,
// mode and refresh rate, display-mode changes, the frame-timing choice and sleep margin, the
// mouse in display, window and view coordinates, and the window's caption, colour, cursor,
// position, size and visible rectangles. The drawing family's registration adds their two runs
// of rows at their places in its order.
//
// Display-mode changes: the desktop's video mode belongs to the desktop session here, and full
// screen is a borderless window over the whole screen, so `display_set_size`,
// `display_set_colordepth`, `display_set_frequency`, `display_set_all` and `display_test_all`
// answer 0 and leave the mode as it is (the display is still reset after a change request).
#pragma once

// The rows of the drawing family: display_get_width/0 ... display_mouse_set/2.
void Function_Display_AddRows();
// The rows of the drawing family: display_get_windows_vertex_buffer_method/0 ...
// window_views_mouse_set/2.
void Function_Display_AddWindowRows();
