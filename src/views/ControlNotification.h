// The notifications a panel control sends to the view, matched by the view's
// dispatch together with the control id.
#pragma once

enum class ControlNotification {
    Clicked,      // button, link or swatch clicked
    EditChange,   // text of an edit field changed (also by the program)
    SelEndOk,     // a list row chosen by the user
    ItemActivate, // a list row activated (double click or Enter)
};
