#include "issuing/documento/model.documento_base.h"

#include "data/FirebirdCliente.h"
#include "data/QuorConfigPapel.h"
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "data/QuorTypes.h"
#include "platform/EstadosBR.h"

namespace DocumentoComum {

void Aviso(const QString& classe, const QString& metodo, int linha, const QString& mensagem)
{
    if (Tools) Tools->Aviso(Local(classe, metodo, linha), mensagem);
}

void Falha(TQuorDB& db, const QString& classe, const QString& metodo, int linha, const QString& frase,
           const std::exception& e)
{
    // Fica: nem toda chamada vem de dentro de um escopo TTransacao.
    DesfazTransacao(db);
    FalhaNaTransacao(classe, metodo, linha, frase, e);
}

void FalhaNaTransacao(const QString& classe, const QString& metodo, int linha, const QString& frase,
                      const std::exception& e)
{
    QString erro;
    if (const auto* q = dynamic_cast<const EQuor*>(&e))
        erro = q->Mensagem();
    else
        erro = QString::fromUtf8(e.what());
    const QString texto =
        Local(classe, metodo, linha) + QuebraMensagem + frase + QuebraMensagem + QStringLiteral("Erro: ") + erro;
    // Os códigos do Firebird seguem junto: quem chama distingue um conflito
    // com outra estação de um erro de verdade.
    if (const auto* b = dynamic_cast<const EBanco*>(&e)) throw EBanco(texto, b->Codigos());
    throw EQuor(texto);
}

QDateTime AgoraNaUFDaEmpresa()
{
    // Configurações que a função lê (dados da empresa); encobre o Config global.
    const TConfigPapeis<IConfigEmpresa> Config;
    return AgoraNaUF(Config ? Config->GetUF() : QString());
}

void PoeAgoraNaUF(TQuorQuery& q, const QString& data, const QString& hora)
{
    const QDateTime agora = AgoraNaUFDaEmpresa();
    q.ParamByName(data).SetDate(agora.date());
    q.ParamByName(hora).SetTime(agora.time());
}

} // namespace DocumentoComum
