#pragma once
// TReiniciador: reinicia o programa. Inicia uma nova instância do executável
// com o marcador "--velmarde-reinicio=<id deste processo>" e termina a
// aplicação; na nova instância o mesmo componente, criado com a janela
// principal, espera o processo antigo terminar antes de o programa seguir.
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TReiniciador : public QObject {
    Q_OBJECT
public:
    // Marcador da linha de comando (reconhecido sem distinção de caixa).
    static inline const QString Marcador = QStringLiteral("--velmarde-reinicio=");

    // Argumentos da linha de comando deste processo.
    explicit TReiniciador(QObject* dono = nullptr);
    // Argumentos dados (o primeiro é o executável, como em argv).
    TReiniciador(const QStringList& argumentos, QObject* dono);

    // Quanto a nova instância espera pelo processo antigo (ms).
    int TempoEspera = 30000;
    // Esgotada a espera, termina o processo antigo.
    bool ForcarFechamento = false;
    // Passa os parâmetros atuais para a nova instância.
    bool RepassarParametros = true;
    // Chamado antes de iniciar a nova instância (sender = o componente).
    std::function<void(QObject* sender)> OnAntesReiniciar;

    // Id do processo que iniciou este (lido do marcador); 0 quando nenhum.
    int PIDAnterior = 0;

    // Fim da carga da janela dona: espera a instância anterior.
    void Loaded();
    // Inicia a nova instância e termina a aplicação; false quando não conseguiu
    // iniciar (nada mais muda).
    bool Reinicia();

    // Id do último parâmetro com o marcador; 0 sem marcador ou com um texto
    // que não é número inteiro.
    int LePidAnterior() const;
    // O marcador com o id deste processo e, com RepassarParametros, cada
    // parâmetro atual sem o marcador, separados por um branco; entre aspas
    // quando tem branco e ainda não começa com aspas.
    QString MontaParametros() const;
    // Os mesmos parâmetros como lista de argumentos do processo novo (cada
    // um inteiro, sem aspas: o sistema passa a lista como está).
    QStringList ListaParametros() const;

    // Espera o processo anterior (uma vez por processo, seja quantos forem os
    // componentes).
    void AguardaAnterior();

    // Quem inicia o processo novo e quem termina a aplicação (os testes trocam).
    std::function<bool(const QString& programa, const QStringList& argumentos, const QString& pasta)> IniciaPrograma;
    std::function<void()> TerminaAplicacao;
    // Executável a reiniciar (padrão: o deste processo).
    QString Executavel;

    // A espera pela instância anterior já foi feita neste processo?
    static bool EsperaFeita();
    // Esquece a espera feita (testes).
    static void EsqueceEspera();

private:
    static bool TemMarcador(const QString& parametro);
    QStringList m_argumentos;
};
