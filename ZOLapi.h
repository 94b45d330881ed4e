// What a program that links the library's archives (not libzol.so) reaches
// beside the host functions: the model window they work on. The command-line
// host uses it for what no host function does (case tables into an output
// database, reports, graphs, lists of names); libzol.so exports none of it.
#pragma once

#include <string>

class TModelform;

// The model window that the host functions' last LoadModel opened, or
// nullptr when none is loaded.
TModelform* ZOLapiModel();

// The name the next LoadModel gives the project in its messages instead of
// the file it reads: a host that loads a temporary copy (one that opens in
// another case) names the project the copy stands for.
void ZOLapiNameNextLoad(const std::string& Name);
