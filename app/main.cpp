#include "app/TarvoApplication.h"

int main(int argc, char** argv) { return tarvo::runTarvo(argc, argv); }
