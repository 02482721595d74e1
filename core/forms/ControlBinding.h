#pragma once

class QWidget;
class OptionsDictionary;

// Binds dialog controls to options through the "o" key of their tags (the
// dynamic property "tag"): check boxes, option buttons (their index in the
// group is the dynamic property "index"), text boxes, labels, combo boxes
// and sliders.
class ControlBinding
{
public:
    // Stores the value of every bound control of the form into the options.
    static void SaveControlsToOptions(QWidget* form, OptionsDictionary& options);
    // Sets every bound control of the form from the options.
    static void LoadControlsFromOptions(QWidget* form, OptionsDictionary& options);
};
