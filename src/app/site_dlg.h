#pragma once

// Edit > Site...: the station's name and place (latitude, longitude east positive, height
// above the ellipsoid), from which the sky is computed, and its surface air when measured
// (for the gases along the path). Kept in the settings (site/...).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qlr {

inline constexpr char kSiteTitle[] = "Site";

class CSiteDlg : public QDialog {
public:
    explicit CSiteDlg(QWidget* parent = nullptr);

    QLineEdit* Name() const { return m_name; }
    QLineEdit* GroundStation() const { return m_groundStation; }
    QLineEdit* Latitude() const { return m_latitude; }
    QLineEdit* Longitude() const { return m_longitude; }
    QLineEdit* Height() const { return m_height; }
    QLineEdit* Pressure() const { return m_pressure; }
    QLineEdit* Temperature() const { return m_temperature; }
    QLineEdit* WaterVapour() const { return m_waterVapour; }
    QLabel* Problem() const { return m_problem; }
    QPushButton* OkButton() const { return m_ok; }

    // OK: kept only when every field is a number in its range; else the problem is shown
    // and the dialog stays.
    void accept() override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_groundStation = nullptr;
    QLineEdit* m_latitude = nullptr;
    QLineEdit* m_longitude = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_pressure = nullptr; // the surface air, each empty for the standard one
    QLineEdit* m_temperature = nullptr;
    QLineEdit* m_waterVapour = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace qlr
