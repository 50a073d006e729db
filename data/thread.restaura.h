#pragma once
// Restauração de um backup (".fbk") num arquivo de banco novo, em segundo
// plano, com o progresso na tela de carregamento e, no fim, a mensagem de
// sucesso ou de erro (pela thread da interface).
//
//   auto* t = new TRestauraThread;   // criada parada; libera-se ao terminar
//   t->Origem = arquivoFbk;
//   t->Destino = novoBanco;
//   t->start();
#include <QString>
#include <QThread>

#include <functional>

class TRestauraThread : public QThread {
    Q_OBJECT
public:
    TRestauraThread();
    ~TRestauraThread() override;

    QString Origem;       // caminho completo do ".fbk"
    QString Destino;      // caminho completo do banco a criar
    QString MensagemErro; // mensagem da falha, antes do diálogo de erro

protected:
    // Execute: a restauração, o progresso e o diálogo final.
    void run() override;

private:
    // Na thread da interface: o diálogo de erro.
    void onSyncErro();
    // Roda a função na thread da interface e espera ela terminar.
    void Sincroniza(const std::function<void()>& funcao);
};
