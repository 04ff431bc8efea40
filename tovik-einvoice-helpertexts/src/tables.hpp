#pragma once

// What the generated tables need to see.

#include <tovik_einvoice_helpertexts/data.hpp>
#include <tovik_einvoice_helpertexts/fields.hpp>
