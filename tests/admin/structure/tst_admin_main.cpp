// The organisation windows' tests run as one program: one database build, one link.
#include <QApplication>

int runStructureTests(int argc, char* argv[]);
int runRightsTests(int argc, char* argv[]);
int runEmployeeTests(int argc, char* argv[]);

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int structure = runStructureTests(argc, argv);
    const int rights = runRightsTests(argc, argv);
    const int employee = runEmployeeTests(argc, argv);
    return structure || rights || employee ? 1 : 0;
}
