/*
 * Builds the subscription-list chooser on OPMLExport from resource dialog209, with an empty string
 * as its third argument.
 */
#include "ui/wx/OPMLSubscribe.h"

OPMLSubscribe::OPMLSubscribe(const std::vector<CUtf8String>& labels, wxWindow* parent)
    : OPMLExport("dialog209", labels, CUtf8String(), parent)
{
}
