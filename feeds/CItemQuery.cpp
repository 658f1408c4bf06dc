#include "feeds/CItemQuery.h"

// Only the scope is set here; the other fields keep their in-class defaults.
CItemQuery::CItemQuery(int initialScope) : scope(initialScope) {}
