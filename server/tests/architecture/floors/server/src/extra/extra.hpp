// A module that nobody placed on a floor.
#pragma once
