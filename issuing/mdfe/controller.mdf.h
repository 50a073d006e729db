#pragma once
// Controlador do MDF-e: a camada entre as telas do MDF-e (lista, edição e
// eventos) e o resto. Abre as telas, grava o cabeçalho pelo modelo e roda
// cada operação do documento com as suas confirmações, perguntas, a camada
// "Carregando" com o título da operação e a mensagem final. Cada operação
// carrega o manifesto de novo, mostra as próprias mensagens pelo Tools e
// devolve true ou false.
//
// A ponte fiscal e a janela principal entram por duas interfaces pequenas:
// sem ponte registrada vale a ponte do programa (Dox); a janela (telas,
// camada "Carregando" e o diálogo do encerramento) é registrada pelas telas
// (NovaJanelaMDFPrincipal, view.mdf_janela.h) ou pelos testes.
#include "data/QuorTelaId.h"
#include "issuing/mdfe/dbo.mdf.h"
#include "issuing/mdfe/dbo.mdf_retorno.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

// As operações da ponte fiscal que o controlador usa (nenhuma mostra diálogo).
class IPonteMDF {
public:
    virtual ~IPonteMDF() = default;
    virtual bool TransmiteMDFe(int id, TRetornoMDF& retorno) = 0;
    virtual bool ConsultaMDFe(int id, TRetornoMDF& retorno, QString& mensagem) = 0;
    virtual bool CancelaMDFe(int id, const QString& justificativa, QString& mensagem) = 0;
    virtual bool EncerraMDFe(int id, int cUF, const QDateTime& data, int cMun, QString& mensagem) = 0;
    virtual bool ImprimeMDFe(int id, QString& mensagem) = 0;
    virtual bool ExportaMDFe(int id, const QString& pasta, QString& mensagem) = 0;
    virtual bool ImprimeEventoMDFe(int id, int idEvento, int tipo, QString& mensagem) = 0;
    virtual bool ExportaEventoMDFe(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) = 0;
};

// O que o diálogo do encerramento devolve quando o usuário confirma.
struct TEncerramentoMDF {
    QDate Data;            // data do encerramento (nunca no futuro)
    int CodUF = 0;         // código IBGE da UF
    int CodMunicipio = 0;  // código IBGE do município (7 dígitos)
    QString UF;            // texto da UF escolhida
    QString Municipio;     // texto do município escolhido
};

// O que o controlador pede da janela principal.
class IJanelaMDF {
public:
    virtual ~IJanelaMDF() = default;
    // Abre a tela (a lista ou a edição) com o registro e o modo.
    virtual void AbreTela(TTelaId tela, int id, int modo) = 0;
    // Camada "Carregando" com o título da operação (desligada com ligado false).
    virtual void Carregando(bool ligado, const QString& titulo) = 0;
    // Linha de detalhe da camada "Carregando" (repintada na hora).
    virtual void DetalheCarregando(const QString&) {}
    // Diálogo modal do encerramento do MDF-e `idMDF` (propõe o primeiro
    // município de descarga); true só quando o usuário confirmou valores válidos.
    virtual bool PedeEncerramento(int idMDF, TEncerramentoMDF& dados) = 0;
};

void DefinePonteMDF(std::shared_ptr<IPonteMDF> ponte);
void DefineJanelaMDF(std::shared_ptr<IJanelaMDF> janela);
// A registrada; sem registro, a ponte pelo Dox (nula sem Dox).
std::shared_ptr<IPonteMDF> PonteMDF();
// A registrada (nula quando não há).
std::shared_ptr<IJanelaMDF> JanelaMDF();

class IMDFController {
public:
    virtual ~IMDFController() = default;
    // Tela 44 (lista do período) com o ID; tela 45 (edição) com o ID e o modo.
    virtual void AbreLista() = 0;
    virtual void AbreCadastro() = 0;
    // Modo 1 inclui, 2 altera (como no modelo); ID do MDFE; o registro a gravar.
    virtual IMDFController& Modo(int modo) = 0;
    virtual IMDFController& ID(int id) = 0;
    virtual IMDFController& MDF(std::shared_ptr<IMDF> mdf) = 0;
    // Inclui o registro definido; id = o ID do manifesto novo.
    virtual bool salvar(int& id) = 0;
    // Grava o registro definido no modo definido.
    virtual bool salvar() = 0;
    // Exclusão do rascunho (com a autorização do Suporte).
    virtual bool Exclui(int id) = 0;
    // Transmissão; autorizado: a exportação automática e a impressão.
    virtual bool Transmite(int id) = 0;
    virtual bool Imprime(int id) = 0;
    // XML e PDF numa pasta escolhida.
    virtual bool Exporta(int id) = 0;
    // XMLs de MDF-e escolhidos pelo usuário, com o relatório por arquivo.
    virtual bool ImportaXMLs() = 0;
    // Documento e exportação de um evento (tipo 1 cancelamento, 2 encerramento).
    virtual bool ImprimeEvento(int id, int idEvento, int tipo) = 0;
    virtual bool ExportaEvento(int id, int idEvento, int tipo) = 0;
    // Situação na SEFAZ, gravada no manifesto quando vem uma situação de 2 a 6.
    virtual bool Consulta(int id) = 0;
    // Cancelamento (com a justificativa) e encerramento (pelo diálogo), cada
    // um seguido da consulta que traz a situação nova.
    virtual bool Cancela(int id) = 0;
    virtual bool Encerra(int id) = 0;
    // Rascunho novo copiado do manifesto; novoID = o rascunho.
    virtual bool Clona(int id, int& novoID) = 0;
};

std::shared_ptr<IMDFController> NovoMDFController();
