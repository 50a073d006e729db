#include "issuing/nfe/model.nf_comum.h"

#include "data/FirebirdCliente.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "data/QuorConfigPapel.h"
#include "platform/EstadosBR.h"

#include <algorithm>

namespace NFComum {

void AvisoNF(const QString& classe, const QString& metodo, int linha, const QString& mensagem)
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
    if (const auto* q = dynamic_cast<const EQuor*>(&e)) erro = q->Mensagem();
    else erro = QString::fromUtf8(e.what());
    const QString texto = Local(classe, metodo, linha) + QuebraMensagem + frase + QuebraMensagem + QStringLiteral("Erro: ") + erro;
    // Os códigos do Firebird seguem junto: quem chama distingue um conflito
    // com outra estação de um erro de verdade.
    if (const auto* b = dynamic_cast<const EBanco*>(&e)) throw EBanco(texto, b->Codigos());
    throw EQuor(texto);
}

void AtualizaContadorNF(int modelo, int proximo)
{
    // Configurações que a função lê (numeração fiscal); encobre o Config global.
    const TConfigPapeis<IConfigNumeracao> Config;
    const QString campo = QStringLiteral("NF_NUMERO_%1").arg(modelo);
    TQuorDB db;
    TQuorQuery& q = db.Query;
    q.ClearSQL();
    q.AddSQL(QStringLiteral("UPDATE CONFIG SET VALOR = :VALOR"));
    q.AddSQL(QStringLiteral(" WHERE CAMPO = :CAMPO AND CAST(VALOR AS INTEGER) < :NUMERO"));
    q.ParamByName(QStringLiteral("VALOR")).SetString(QString::number(proximo));
    q.ParamByName(QStringLiteral("CAMPO")).SetString(campo);
    q.ParamByName(QStringLiteral("NUMERO")).SetInteger(proximo);
    q.ExecSQL();
    db.Conexao.Commit();

    QString atual;
    db.getConfig(campo, atual);
    if (atual.trimmed().isEmpty()) {
        db.setConfig(campo, QString::number(proximo));
        atual = QString::number(proximo);
    }
    if (Config) Config->LembraNFNumero(modelo, std::max(proximo, Tools->SoNumerosInt(atual)));
}

void LembraContadorNF(int modelo, int proximo)
{
    // Configurações que a função lê (numeração fiscal); encobre o Config global.
    const TConfigPapeis<IConfigNumeracao> Config;
    if (Config) Config->LembraNFNumero(modelo, proximo);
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

} // namespace NFComum
