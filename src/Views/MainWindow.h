#pragma once

#include <QMainWindow>

// The main window. For now an empty frame titled "Lumvex".
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
