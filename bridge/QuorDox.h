#pragma once
// Ponte fiscal (global Dox): o programa configura e aciona os componentes
// fiscais por aqui. O objeto não guarda estado: cada operação cria o
// componente de que precisa, configura pelas configurações atuais, usa e
// solta antes de voltar.
#include "data/QuorConfigPapel.h"
#include "issuing/cte/dbo.cte_retorno.h"
#include "issuing/nfe/ponte.fiscal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

struct TDadosNF;
class TQuorDB;

// A interface (IDoxTools) é a da emissão, em issuing/nfe/ponte.fiscal.h; aqui
// fica a implementação. Os dados de empresa das consultas (TDadosEmpresa) são
// os dos cadastros.
void LimpaDadosCert(TDadosCert& dados);
void LimpaRetornoNF(TRetornoNF& retorno);

class TDoxTools final : public IDoxTools {
public:
    TDoxTools() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    TDoxTools(std::shared_ptr<IConfigEmpresa> empresa, std::shared_ptr<IConfigFiscal> fiscal,
              std::shared_ptr<IConfigCertificado> certificado)
        : Config(std::move(empresa), std::move(fiscal), std::move(certificado))
    {
    }

    void ConsultaCNPJ(const QString& cnpj, TDadosEmpresa& dados) override;
    void ConsultaCEP(const QString& cep, TDadosEmpresa& dados) override;
    void ConsultaCEP(const QString& municipio, const QString& logradouro, const QString& uf, const QString& bairro,
                     TDadosEmpresa& dados) override;
    bool ValidaCNPJCPF(const QString& documento, bool permiteVazio) override;
    bool ValidaIE(const QString& uf, const QString& ie) override;
    bool ValidaGTIN(const QString& codigo, bool permiteVazio) override;
    QString ExtraiChave(const QString& texto) override;
    bool ValidaChave(const QString& texto, bool seVazio) override;
    TListaCombo CarregaComboRegime() override;
    void LimpaDadosEmpresa(TDadosEmpresa& dados) override;

    void ImprimeTermica(const QStringList& linhas) override;
    void ReimprimeUltimoCupom() override;
    void AbreGaveta() override;
    QStringList CarregaComboImpressoras() override;
    void TestaImpressora() override;

    bool LerCertificado(int tipo, const QString& arquivoPFX, const QString& senha, const QString& numeroSerie,
                        TDadosCert& dados) override;
    void ListaCertificados(QStringList& itens, int& selecionado) override;
    bool StatusServicoNF(int modelo, QString& texto) override;
    bool TransmiteNF(int id, TRetornoNF& retorno) override;
    // NFC-e em contingência offline: monta e assina UMA vez (tpEmis 9, dhCont
    // e xJust) e guarda a versão como aguardando transmissão, sem enviar; o
    // DANFCe sai deste texto, e TransmiteNF (o envio em segundo plano) manda
    // depois o mesmo documento. true quando a versão ficou guardada.
    bool EmiteContingenciaNF(int id, TRetornoNF& retorno);
    // TransmiteNF com a nota lida na transação que a gravou (LeDadosNFNaTransacao;
    // nulo: lê pelo ID). Se a NF mudou depois dessa leitura, nada é enviado.
    bool TransmiteNFLida(int id, std::shared_ptr<TDadosNF> dados, TRetornoNF& retorno);
    // TransmiteNFLida com o prazo da troca inteira (a venda do caixa): cada
    // chamada à SEFAZ tem o tempo que resta, e nenhuma espera de reenvio cabe
    // nele; sem desfecho no prazo, TalvezAutorizada e a versão "enviando".
    bool TransmiteNFNoPrazo(int id, std::shared_ptr<TDadosNF> dados, int prazoMs, TRetornoNF& retorno);
    // A NFC-e que acabou de nascer na transação aberta do db (a venda do
    // caixa, lida por LeDadosNFNovaNaTransacao): monta e assina o documento e
    // grava a versão que vai (RegistraEnvioNFNaTransacao), sem confirmar;
    // TransmiteNFNoPrazo com estes dados manda exatamente ela. false, sem nada
    // gravado, quando a montagem ou a assinatura falha (ou a emissão é em
    // contingência). O erro do banco sobe.
    bool RegistraNFNaTransacao(TQuorDB& db, TDadosNF& dados);
    bool ImprimeNF(int id, int tipo, QString& mensagem) override;
    bool ImprimeDANFeXML(const QString& xml, QString& mensagem) override;
    bool ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem) override;
    bool CancelaNF(int id, const QString& justificativa, QString& mensagem) override;
    // Cancelamento por substituição (110112) com a chave da NFC-e substituta.
    bool CancelaSubstituicaoNF(int id, const QString& chaveSubstituta, const QString& justificativa,
                               QString& mensagem);
    bool InutilizaNF(int id, const QString& justificativa, QString& mensagem) override;
    // Faixa de números sem NF na lista (tomados por quem sumiu antes de gravar
    // a nota): recusa a que tem NF, anotação viva ou inutilização gravada;
    // grava a aceita pela SEFAZ como evento sem NF.
    bool InutilizaNumeracaoNF(int modelo, const QString& serie, int inicio, int fim, const QString& justificativa,
                              QString& mensagem);
    bool GeraChaveNF(int modelo, int serie, int numero, const QDate& mesAno, QString& chave,
                     QString& mensagem) override;
    bool CartaCorrecaoNF(int id, const QString& correcao, QString& mensagem) override;
    bool ImprimeEventoNF(int id, int idEvento, int tipo, QString& mensagem) override;
    bool ExportaEventoNF(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override;
    bool ExportaNF(int id, const QString& pasta, QString& mensagem) override;
    bool ExportaNota(const QString& xml, const QString& pasta, QString& mensagem, bool cancelada) override;
    bool ImprimeMDFe(int id, QString& mensagem) override;
    bool ExportaMDFe(int id, const QString& pasta, QString& mensagem) override;
    bool ImprimeEventoMDFe(int id, int idEvento, int tipo, QString& mensagem) override;
    bool ExportaEventoMDFe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override;

    bool EnviaEmailNF(int id, const QString& destinatario, QString& mensagem) override;
    bool EnviaEmail(const QString& para, const QString& copia, const QString& assunto, const QStringList* corpo,
                    const QStringList& anexos, QString& mensagem) override;

    bool StatusServicoMDFe(QString& texto) override;
    bool TransmiteMDFe(int id, TRetornoMDF& retorno) override;
    bool ConsultaMDFe(int id, TRetornoMDF& retorno, QString& mensagem) override;
    bool CancelaMDFe(int id, const QString& justificativa, QString& mensagem) override;
    bool EncerraMDFe(int id, int cUF, const QDateTime& data, int cMun, QString& mensagem) override;

    bool DistribuicaoLiberada(QDateTime& proxima, QString& mensagem) override;
    bool ConsultaDistribuicao(TRetornoDFe& retorno) override;
    bool ManifestaDestinatario(int id, int manifestacao, const QString& justificativa, QString& mensagem) override;
    bool BaixaXMLCompleto(int id, QString& mensagem) override;

    bool StatusServicoCTe(int modelo, QString& texto) override;
    bool EnviaEmailCTe(int id, const QString& destinatario, QString& mensagem) override;
    bool TransmiteCTe(int id, TRetornoCT& retorno) override;
    bool ConsultaCTe(int id, TRetornoCT& retorno, QString& mensagem) override;
    bool CancelaCTe(int id, const QString& justificativa, QString& mensagem) override;
    bool CartaCorrecaoCTe(int id, const TCorrecoesCT& correcoes, QString& mensagem) override;
    bool ImprimeCTe(int id, QString& mensagem) override;
    bool ExportaCTe(int id, const QString& pasta, QString& mensagem) override;
    bool ImprimeEventoCTe(int id, int idEvento, int tipo, QString& mensagem) override;
    bool ExportaEventoCTe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override;

private:
    // Configurações que a classe lê (dados da empresa, emissão fiscal,
    // certificado); encobre o Config global.
    TConfigPapeis<IConfigEmpresa, IConfigFiscal, IConfigCertificado> Config;
};
