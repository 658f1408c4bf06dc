#pragma once

// "Add Subscription to List" (resource 209): which list a feed is added to.

#include "ui/wx/OPMLExport.h"

class OPMLSubscribe : public OPMLExport
{
public:
    OPMLSubscribe(const std::vector<CUtf8String>& labels, wxWindow* parent);
};
