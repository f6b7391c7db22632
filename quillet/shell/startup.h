#pragma once

// The whole life of quillet: guard, title, forms, message loop.
int runQuillet(int& argc, char** argv);
