#pragma once
// A ponte fiscal vista pela emissão e por quem emite: as operações que
// configuram e acionam os componentes fiscais (consultas e conferências,
// impressora térmica, certificado, NF, CT-e, MDF-e, distribuição de DF-e e
// e-mail). A emissão declara a interface; a ponte a implementa, e o início do
// programa cria a ponte global (Dox, ao lado de Tools e Config).
#include "data/QuorListas.h"
#include "issuing/nfe/dbo.nf_retorno.h"
#include "masterdata/consultas.cliente_fornecedor.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Os registros do CT-e, do MDF-e e da distribuição ficam com quem os usa
// (issuing/cte/dbo.cte_retorno.h, issuing/mdfe/dbo.mdf_retorno.h,
// purchases/dbo.dfe_retorno.h).
struct TRetornoCT;
struct TCorrecaoCT;
using TCorrecoesCT = std::vector<TCorrecaoCT>;
struct TRetornoMDF;
struct TRetornoDFe;

// Dados de um certificado digital.
struct TDadosCert {
    QString CNPJ;
    QString RazaoSocial;
    QString NumeroSerie;
    QString Certificadora;
    QDateTime DataVenc;
};

class IDoxTools {
public:
    virtual ~IDoxTools() = default;

    // --- Consultas de empresa e de endereço (avisam o usuário elas mesmas)
    virtual void ConsultaCNPJ(const QString& cnpj, TDadosEmpresa& dados) = 0;
    virtual void ConsultaCEP(const QString& cep, TDadosEmpresa& dados) = 0;
    virtual void ConsultaCEP(const QString& municipio, const QString& logradouro, const QString& uf,
                             const QString& bairro, TDadosEmpresa& dados) = 0;
    // --- Conferências (não mostram nada)
    // 14 caracteres (depois de limpo) é CNPJ; outro tamanho, CPF.
    virtual bool ValidaCNPJCPF(const QString& documento, bool permiteVazio) = 0;
    virtual bool ValidaIE(const QString& uf, const QString& ie) = 0;
    virtual bool ValidaGTIN(const QString& codigo, bool permiteVazio) = 0;
    // O texto limpo a partir do primeiro par de dígitos ("NFe3519..." -> "3519...").
    virtual QString ExtraiChave(const QString& texto) = 0;
    // Chave de 44 com dígito, UF, AAMM e CNPJ/CPF certos; vazia: seVazio.
    virtual bool ValidaChave(const QString& texto, bool seVazio) = 0;
    // Os quatro regimes (texto e ID), o primeiro escolhido.
    virtual TListaCombo CarregaComboRegime() = 0;
    virtual void LimpaDadosEmpresa(TDadosEmpresa& dados) = 0;

    // --- Impressora térmica e gaveta
    virtual void ImprimeTermica(const QStringList& linhas) = 0;
    virtual void ReimprimeUltimoCupom() = 0;
    virtual void AbreGaveta() = 0;
    // Impressoras instaladas, depois de um item vazio (o combo da tela).
    virtual QStringList CarregaComboImpressoras() = 0;
    virtual void TestaImpressora() = 0;

    // --- Certificados e status do serviço
    // tipo 0: arquivo A1 (arquivoPFX); outro: certificado do repositório
    // pelo número de série. true quando carregou e tem CNPJ.
    virtual bool LerCertificado(int tipo, const QString& arquivoPFX, const QString& senha,
                                const QString& numeroSerie, TDadosCert& dados) = 0;
    // Itens "titular | série" do repositório depois de um item vazio; em
    // selecionado, o índice do configurado (0 quando nenhum).
    virtual void ListaCertificados(QStringList& itens, int& selecionado) = 0;
    // Status do serviço da NF-e (55) ou NFC-e (65); texto do relatório em texto.
    virtual bool StatusServicoNF(int modelo, QString& texto) = 0;

    // --- NF gravada
    // Monta, assina, transmite (uma nova tentativa depois de 7 s sem
    // resposta), confirma pela chave quando incerto e grava a resposta na
    // NF; true quando autorizada. Recusas e falhas em retorno.xMotivo.
    virtual bool TransmiteNF(int id, TRetornoNF& retorno) = 0;
    // tipo 0: pelo modelo (bobina na NFC-e, A4 na NF-e); 1: bobina; 2: A4.
    // Rascunho sem XML sai como pré-visualização montada das linhas.
    virtual bool ImprimeNF(int id, int tipo, QString& mensagem) = 0;
    // DANFE de uma nota da qual só se tem o XML (compras, distribuição).
    virtual bool ImprimeDANFeXML(const QString& xml, QString& mensagem) = 0;
    // Situação da NF na SEFAZ (chave da linha, do disco ou refeita; XML
    // conferido pela assinatura; eventos que só a SEFAZ tinha registrados).
    // Não grava a NF: quem chama grava o retorno quando Situacao é 2 a 5.
    virtual bool ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem) = 0;
    // Cancelamento de NF autorizada; grava o evento, não mexe na NF.
    virtual bool CancelaNF(int id, const QString& justificativa, QString& mensagem) = 0;
    // Inutiliza o número de NF nunca autorizada; grava o evento e a NF vira 6.
    virtual bool InutilizaNF(int id, const QString& justificativa, QString& mensagem) = 0;
    // Chave que o número teria (sem banco e sem rede).
    virtual bool GeraChaveNF(int modelo, int serie, int numero, const QDate& mesAno, QString& chave,
                             QString& mensagem) = 0;
    // Carta de correção (NF-e 55 autorizada, até 20); grava o evento.
    virtual bool CartaCorrecaoNF(int id, const QString& correcao, QString& mensagem) = 0;
    // Documento de um evento da NF (tipo 1 cancelamento, 2 carta, 3 inutilização).
    virtual bool ImprimeEventoNF(int id, int idEvento, int tipo, QString& mensagem) = 0;
    // XML e PDF do evento na pasta.
    virtual bool ExportaEventoNF(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) = 0;
    // XML (e o do cancelamento) e PDF da NF na pasta.
    virtual bool ExportaNF(int id, const QString& pasta, QString& mensagem) = 0;
    // XML e PDF de uma nota da qual só se tem o XML.
    virtual bool ExportaNota(const QString& xml, const QString& pasta, QString& mensagem, bool cancelada) = 0;

    // --- Impressão e exportação do MDF-e (nenhuma mostra diálogo: o resultado
    // e a mensagem voltam a quem chama)
    // DAMDFE do manifesto guardado; rascunho sem XML sai como pré-visualização.
    virtual bool ImprimeMDFe(int id, QString& mensagem) = 0;
    // XML guardados (o do cancelamento ou do encerramento também) e o PDF na pasta.
    virtual bool ExportaMDFe(int id, const QString& pasta, QString& mensagem) = 0;
    // Documento de um evento guardado (tipo 1 cancelamento, 2 encerramento).
    virtual bool ImprimeEventoMDFe(int id, int idEvento, int tipo, QString& mensagem) = 0;
    // XML e PDF do evento na pasta.
    virtual bool ExportaEventoMDFe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) = 0;

    // --- E-mail pela conta de envio do programa
    // XML e PDF da NF autorizada para o endereço (só sem espaços nas pontas).
    virtual bool EnviaEmailNF(int id, const QString& destinatario, QString& mensagem) = 0;
    // Mensagem com anexos; para e cópia em minúsculas, cópia inválida é ignorada.
    virtual bool EnviaEmail(const QString& para, const QString& copia, const QString& assunto,
                            const QStringList* corpo, const QStringList& anexos, QString& mensagem) = 0;

    // --- MDF-e gravado
    // Status do serviço do MDF-e; texto do relatório em texto.
    virtual bool StatusServicoMDFe(QString& texto) = 0;
    // Confere, marca como transmitindo, monta, assina, grava o que vai ser
    // enviado e transmite (uma nova tentativa depois de 7 s sem resposta),
    // confirma pela chave quando incerto e grava a resposta no MDF-e; true
    // quando autorizado. Recusas e falhas em retorno.xMotivo.
    virtual bool TransmiteMDFe(int id, TRetornoMDF& retorno) = 0;
    // Situação do MDF-e na SEFAZ; não grava o MDF-e (quem chama grava o
    // retorno quando Situacao é 2 a 6), só os eventos que faltavam.
    virtual bool ConsultaMDFe(int id, TRetornoMDF& retorno, QString& mensagem) = 0;
    // Cancelamento / encerramento de MDF-e autorizado; grava o evento.
    virtual bool CancelaMDFe(int id, const QString& justificativa, QString& mensagem) = 0;
    virtual bool EncerraMDFe(int id, int cUF, const QDateTime& data, int cMun, QString& mensagem) = 0;

    // --- Distribuição de DF-e e manifestação do destinatário (QuorDoxDistribuicao.cpp)
    // Pode consultar agora? Senão, o momento liberado e o motivo.
    virtual bool DistribuicaoLiberada(QDateTime& proxima, QString& mensagem) = 0;
    // Busca os documentos novos em lotes a partir do último NSU e grava cada um.
    virtual bool ConsultaDistribuicao(TRetornoDFe& retorno) = 0;
    // Manifestação 210 ciência, 200 confirmação, 220 desconhecimento, 240 não realizada.
    virtual bool ManifestaDestinatario(int id, int manifestacao, const QString& justificativa,
                                       QString& mensagem) = 0;
    // Pede o XML completo da nota pela chave e o guarda.
    virtual bool BaixaXMLCompleto(int id, QString& mensagem) = 0;

    // --- CT-e (57) e CT-e OS (67)
    // Status do serviço do CT-e do modelo; texto do relatório em texto.
    virtual bool StatusServicoCTe(int modelo, QString& texto) = 0;
    // XML e PDF (DACTE) do CT-e autorizado para o endereço (só sem espaços nas pontas).
    virtual bool EnviaEmailCTe(int id, const QString& destinatario, QString& mensagem) = 0;
    // Confere, trava, monta, assina, grava o que vai e transmite (uma nova
    // tentativa depois de 7 s sem resposta), confirma pela chave quando
    // incerto e grava a resposta no CT-e; true quando autorizado. Recusas e
    // falhas em retorno.xMotivo.
    virtual bool TransmiteCTe(int id, TRetornoCT& retorno) = 0;
    // Situação do CT-e na SEFAZ (XML guardado, do disco ou refeito e conferido
    // pela assinatura). Não grava o CT-e: quem chama grava o retorno quando
    // Situacao é 2 a 5 (0: fica como está).
    virtual bool ConsultaCTe(int id, TRetornoCT& retorno, QString& mensagem) = 0;
    // Cancelamento do CT-e autorizado; true quando a SEFAZ registrou e o
    // evento foi gravado. Resposta perdida ou 573: a consulta da chave decide.
    virtual bool CancelaCTe(int id, const QString& justificativa, QString& mensagem) = 0;
    // Carta de correção do CT-e autorizado (1 a 999 correções), com a próxima
    // sequência dos eventos gravados; true quando registrada e gravada.
    virtual bool CartaCorrecaoCTe(int id, const TCorrecoesCT& correcoes, QString& mensagem) = 0;

    // --- Impressão e exportação do CT-e (nenhuma mostra diálogo: o resultado
    // e a mensagem voltam a quem chama)
    // DACTE do CT-e guardado; rascunho sem XML sai como pré-visualização.
    virtual bool ImprimeCTe(int id, QString& mensagem) = 0;
    // XML guardados (o do cancelamento também) e o PDF na pasta.
    virtual bool ExportaCTe(int id, const QString& pasta, QString& mensagem) = 0;
    // Documento de um evento guardado (tipo 1 cancelamento, 2 carta de correção).
    virtual bool ImprimeEventoCTe(int id, int idEvento, int tipo, QString& mensagem) = 0;
    // XML e PDF do evento na pasta.
    virtual bool ExportaEventoCTe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) = 0;
};

// Uma ponte nova, sem estado, para as conferências e a impressão térmica de
// quem não usa a global (a ponte fiscal traz a implementação).
std::shared_ptr<IDoxTools> NovoDoxTools();
