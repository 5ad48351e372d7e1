// A program's own property_get that answers every property as unset: an
// empty value and 0, so the state-of-health service counts as not running
// and no property file is read. It replaces the platform's for the library,
// without the allocation of the stand-in's file read. Link the object
// library charger_unset_property; nothing needs to be called.
#pragma once
