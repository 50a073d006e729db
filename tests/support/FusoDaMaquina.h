#pragma once
// Fuso da máquina (TZ) trocado enquanto o objeto vive; o anterior volta no fim.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class TFusoDaMaquina {
public:
    explicit TFusoDaMaquina(const char* zona) : m_tinha(qEnvironmentVariableIsSet("TZ")), m_antigo(qgetenv("TZ"))
    {
        qputenv("TZ", zona);
        tzset();
    }
    ~TFusoDaMaquina()
    {
        if (m_tinha) qputenv("TZ", m_antigo);
        else qunsetenv("TZ");
        tzset();
    }
    TFusoDaMaquina(const TFusoDaMaquina&) = delete;
    TFusoDaMaquina& operator=(const TFusoDaMaquina&) = delete;

private:
    bool m_tinha;
    QByteArray m_antigo;
};
