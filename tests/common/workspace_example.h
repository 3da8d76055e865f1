#pragma once

#include <QByteArray>

// The workspace file of one controller window as the program saves it: the
// main window's frame at 251,129, 885 by 803 pixels, normal; port COM1 at
// 19200 baud; the controller at address 5 with "Air", factor 1, output level
// 500, range 3, beep on, its window at 0,0.
inline const QByteArray ExampleWorkspaceFile = "[General]\r\n"
                                               "Project Version=1.0.0\r\n"
                                               "Controllers Count=1\r\n"
                                               "Window Left=251\r\n"
                                               "Window Top=129\r\n"
                                               "Window Width=885\r\n"
                                               "Window Height=803\r\n"
                                               "Window State=0\r\n"
                                               "[Port0]\r\n"
                                               "Port=COM1\r\n"
                                               "BaudRate=19200\r\n"
                                               "[Controller0]\r\n"
                                               "Modbus Address=5\r\n"
                                               "Gas Name=Air\r\n"
                                               "Conversion Factor=1\r\n"
                                               "Output Level=500\r\n"
                                               "Mode=0\r\n"
                                               "Rise Time=0\r\n"
                                               "Range=3\r\n"
                                               "Output Standard=0\r\n"
                                               "Gas Index=0\r\n"
                                               "Enable Beep=1\r\n"
                                               "Display Units=0\r\n"
                                               "Window Left=0\r\n"
                                               "Window Top=0\r\n";
