#pragma once
// Migração do sistema antigo em segundo plano: todas as fases do modelo de
// migração, o progresso na tela de carregamento e, numa falha, o diálogo de
// erro (pela thread da interface). O relatório é gravado sempre, por último.
//
//   auto* t = new TMigracaoThread;   // criada parada; libera-se ao terminar
//   t->Arquivo = fbk;
//   t->OnTerminate = [](TMigracaoThread* t) { ...t->Relatorio... };
//   t->start();
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

class TMigracaoThread : public QThread {
    Q_OBJECT
public:
    TMigracaoThread();
    ~TMigracaoThread() override;

    QString Arquivo;        // o ".fbk" do sistema antigo
    QStringList Relatorio;  // as linhas do relatório
    QString Erro;           // a falha que parou a migração (vazio sem falha)
    // Na thread da interface, quando a thread termina; depois ela se libera.
    std::function<void(TMigracaoThread* thread)> OnTerminate;

protected:
    void run() override;

private:
    // Na thread da interface: o diálogo de erro.
    void onSyncErro();
    void Sincroniza(const std::function<void()>& funcao);
};
