// The sections of a project file (*.aip), in one place: the set-up view
// writes them all (its controls through form state, the device records, the
// point sets and the protocol template) and the shell asks them which files
// are projects. The names are those of operators' files and never change.
#ifndef ARM_VIEWS_SETUP_PROJECT_SECTIONS_H
#define ARM_VIEWS_SETUP_PROJECT_SECTIONS_H

#include <QString>

namespace arm::project {

// The set-up view's object name. Form state files the view's controls under
// the main window's name ("FormMain") and this one, so it is part of the
// section names of every project.
inline constexpr char kSetupViewName[] = "Frame_Mode_3_Param1";

// "_FormMain_Frame_Mode_3_Param1_": the set-up view's own controls; its
// frames' controls are in sections that begin with it.
QString ControlsSection();
// "Device_ch_0" .. "Device_ch_3": the device-under-test records.
QString DeviceSection(int channel);
// "Points_set_<set>_point_<point>", set 0..4, point from 1: the point sets.
QString PointSection(int set, int point);
// "XmlTemplate" with the keys "XmlTemplatePath" (folder) and
// "XmlTemplateName" (file name): the protocol template.
QString TemplateSection();
QString TemplateFolderKey();
QString TemplateNameKey();

// Whether a project writes a section of this name (in any letter case, as
// sections are compared).
bool IsProjectSection(const QString& section);

}  // namespace arm::project

#endif
