#pragma once
// Fuso da máquina (TZ) trocado enquanto o objeto vive; o anterior volta no fim.
#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

#include <cstdlib>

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

// Fusos de máquina para os testes de datas gravadas. Com Kiritimati (+14) e
// Pago Pago (-11) juntos, a qualquer hora do dia ao menos um deles está num
// dia diferente do de qualquer estado brasileiro: uma data tirada do relógio
// da máquina ou do servidor do banco aparece em algum deles.
inline const char* const FusosDeMaquina[] = {"UTC", "Asia/Tokyo", "Pacific/Kiritimati", "Pacific/Pago_Pago"};

// Data e hora gravadas (o relógio de parede, sem fuso) lidas no fuso
// `zona` (ex.: "America/Sao_Paulo") estão a até 5 min do instante de agora.
inline bool PertoDeAgoraNoFuso(const QDate& data, const QTime& hora, const char* zona)
{
    const QDateTime lida(data, hora, QTimeZone(QByteArray(zona)));
    return lida.isValid() && std::abs(lida.secsTo(QDateTime::currentDateTimeUtc())) < 5 * 60;
}
