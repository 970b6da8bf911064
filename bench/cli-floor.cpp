// The floor for tarnwell --write: a bare QCoreApplication that prints one line and exits.
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::puts("Msgbox \"Hello\",vbCritical + vbYesNo + vbDefaultButton1,\"Demo\"");
    return 0;
}
