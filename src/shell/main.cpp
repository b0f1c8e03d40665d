#include "shell/ConfiguratorApp.h"

int main(int argc, char** argv)
{
    ConfiguratorApp application(argc, argv);
    if (!application.InitInstance())
        return 1;
    return application.exec();
}
