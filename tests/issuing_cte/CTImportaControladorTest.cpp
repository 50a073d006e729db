// Importação de XMLs pelo controlador de CT-e: a escolha dos arquivos, a
// confirmação, uma linha por arquivo no relatório e as observações do lote.
#include "tests/issuing_cte/CTeControladorTeste.h"
#include "tests/issuing_cte/CTeXmlTeste.h"
#include "issuing/nfe/model.nf_comum.h"
#include "tests/support/AssinaturaReal.h"
#include "tests/support/AssinaturaXmlsec.h"

#include <QDateTime>

namespace ct_importa_controlador_test {

namespace {

class CTImportaControlador : public TesteControladorCTe {
protected:
    void SetUp() override
    {
        TesteControladorCTe::SetUp();
        pasta.PoeSchemasDoPrograma();
        Config->SetCNPJ(QStringLiteral("12345678000195"));
        // A AC dos certificados de teste, como a máquina a põe em "Autoridades extras".
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
    }
    // O arquivo com o protocolo assinado pela autorizadora, como a SEFAZ o devolve.
    QString Grava(const QString& nome, const TCTeXmlTeste& x)
    {
        pasta.Grava(nome, ComRespostasAssinadas(x.Xml()).toUtf8());
        return pasta.Arquivo(nome);
    }
};

} // namespace

TEST_F(CTImportaControlador, RelatorioComUmaLinhaPorArquivo)
{
    TCTeXmlTeste proprio;
    proprio.Numero = 50;
    TCTeXmlTeste terceiro;
    terceiro.Emitente = QStringLiteral("11222333000181");
    TCTeXmlTeste rascunho;
    rascunho.Numero = 51;
    rascunho.cStat = 0;
    const QStringList arquivos = {Grava(QStringLiteral("proprio.xml"), proprio), Grava(QStringLiteral("terceiro.xml"), terceiro),
                                  Grava(QStringLiteral("rascunho.xml"), rascunho), pasta.Arquivo(QStringLiteral("proprio.xml"))};
    dialogos.RespondeArquivos(arquivos).RespondeConfirma(true);
    // Da lista do CT-e OS: o CT-e entra no outro modelo.
    ASSERT_TRUE(NovoCTController()->ImportaXML(67));

    const TDialogoRegistrado pergunta = dialogos.DoTipo(TTipoDialogo::Confirma).first();
    EXPECT_EQ(pergunta.Titulo, QStringLiteral("Importar XMLs de CT-e"));
    EXPECT_TRUE(pergunta.Texto.startsWith(QStringLiteral("Importar 4 arquivo(s)?\r\n\r\nSó entra o CT-e emitido por VOCÊ")));
    EXPECT_TRUE(pergunta.Texto.endsWith(QStringLiteral("real e os eventos da SEFAZ.")));

    std::shared_ptr<ICT> ct;
    const int id = NovoCTModel()->idPorChave(proprio.Chave());
    ASSERT_GT(id, 0);
    const QString recuperado =
        QStringLiteral("CT-e recuperado: modelo 57, série 1, nº 50 — 2 componente(s), 1 quantidade(s) de carga, 0 "
                       "documento(s) transportado(s) e 0 documento(s) anterior(es). O tomador foi copiado da parte "
                       "indicada no toma3 (o XML não traz o grupo do tomador) — confira no cadastro. 1 linha(s) de grupo "
                       "não passaram na crítica do leiaute e ficaram de fora.");
    const QString esperado =
        QStringLiteral("1 importado(s), 3 recusado(s) — 1 por ser de terceiro — de 4 arquivo(s).\r\n") +
        QStringLiteral("\r\nOK     proprio.xml: ") + recuperado +
        QStringLiteral("\r\nRECUSADO  terceiro.xml: Este CT-e foi emitido por outra empresa (TRANSPORTADORA TESTE LTDA) e "
                       "não entra por aqui. CT-e de terceiro que interessa ao seu documento se informa como DOCUMENTO "
                       "ANTERIOR, na aba própria do cadastro do CT-e.") +
        // o rascunho, sem o protocolo, já não segue o schema do cteProc
        QStringLiteral("\r\nRECUSADO  rascunho.xml: O arquivo não foi importado: o arquivo não segue o schema oficial "
                       "de <cteProc> versão 4.00 (procCTe_v4.00.xsd): falta em <cteProc> o elemento <protCTe>.") +
        QStringLiteral("\r\nRECUSADO  proprio.xml: Esta chave já está cadastrada (CT-e interno nº %1). Exclua o CT-e "
                       "existente antes de importar de novo.")
            .arg(id) +
        QStringLiteral("\r\n\r\nAtenção: 1 CT-e entrou(aram) no OUTRO modelo e não aparece(m) nesta listagem. Abra a "
                       "listagem do outro modelo para vê-lo(s).") +
        QStringLiteral("\r\n\r\nAtenção: em 1 CT-e o tomador foi COPIADO da parte indicada no XML (remetente, expedidor, "
                       "recebedor ou destinatário), porque o documento foi emitido sem o grupo do tomador. Confira no "
                       "cadastro.") +
        QStringLiteral("\r\n\r\nAtenção: esta listagem abre no MÊS CORRENTE. O CT-e importado com data de emissão de "
                       "outro mês entrou no banco — mude o PERÍODO da tela, ou use as setas ao lado dele, para vê-lo.");
    // Um arquivo recusado: a caixa é de aviso, nunca "Sucesso!".
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Importar XMLs de CT-e"));
    EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Sucesso).isEmpty());
    EXPECT_EQ(dialogos.Ultimo().Texto, esperado);
    EXPECT_EQ(janelaCT->Chamadas.first(), QStringLiteral("carregando Importando os XMLs..."));
    EXPECT_EQ(janelaCT->Chamadas.at(1), QStringLiteral("detalhe Arquivo 1 de 4: proprio.xml"));
    EXPECT_EQ(janelaCT->Chamadas.last(), QStringLiteral("carregado"));
}

// A observação do mês só quando algum CT-e importado é de outro mês que o de
// hoje (no estado da empresa): o do mês corrente aparece na listagem.
TEST_F(CTImportaControlador, ObservacaoDoMesSoComCTeDeOutroMes)
{
    const QString observacao = QStringLiteral("Atenção: esta listagem abre no MÊS CORRENTE.");
    const QDateTime agoraSP = NFComum::AgoraNaUFDaEmpresa();
    TCTeXmlTeste doMes;
    doMes.Numero = 60;
    // Um minuto atrás, na hora de Brasília (nunca no futuro).
    const QDateTime brasilia = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600 - 60);
    doMes.DhEmi = brasilia.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00");
    ASSERT_EQ(brasilia.date().month(), agoraSP.date().month());
    TCTeXmlTeste antigo; // março de 2026
    antigo.Numero = 61;
    ASSERT_NE(agoraSP.date().toString(QStringLiteral("yyyyMM")), QStringLiteral("202603"));

    dialogos.RespondeArquivos({Grava(QStringLiteral("mes.xml"), doMes)}).RespondeConfirma(true);
    ASSERT_TRUE(NovoCTController()->ImportaXML(57)) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_FALSE(dialogos.Ultimo().Texto.contains(observacao)) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_FALSE(dialogos.Ultimo().Texto.contains(QStringLiteral("outro mês")));

    dialogos.Limpa();
    dialogos.RespondeArquivos({Grava(QStringLiteral("antigo.xml"), antigo)}).RespondeConfirma(true);
    ASSERT_TRUE(NovoCTController()->ImportaXML(57)) << dialogos.Ultimo().Texto.toStdString();
    EXPECT_TRUE(dialogos.Ultimo().Texto.contains(observacao)) << dialogos.Ultimo().Texto.toStdString();
}

TEST_F(CTImportaControlador, NadaImportadoEAviso)
{
    // Sem arquivo escolhido: nada.
    dialogos.RespondeArquivos({});
    EXPECT_FALSE(NovoCTController()->ImportaXML(57));
    EXPECT_EQ(dialogos.Dialogos().size(), 1);

    // Não na confirmação: nada.
    TCTeXmlTeste x;
    pasta.Grava(QStringLiteral("a.xml"), x.Xml().toUtf8());
    dialogos.Limpa();
    dialogos.RespondeArquivos({pasta.Arquivo(QStringLiteral("a.xml"))}).RespondeConfirma(false);
    EXPECT_FALSE(NovoCTController()->ImportaXML(57));
    EXPECT_EQ(int(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CTE"))), 0);

    // Só recusas: aviso com o título.
    dialogos.Limpa();
    dialogos.RespondeArquivos({pasta.Arquivo(QStringLiteral("sumiu.xml"))}).RespondeConfirma(true);
    EXPECT_FALSE(NovoCTController()->ImportaXML(57));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("0 importado(s), 1 recusado(s) — 0 por ser de terceiro — de 1 "
                                                            "arquivo(s).\r\n\r\nRECUSADO  sumiu.xml: Arquivo não encontrado.")});
    EXPECT_EQ(dialogos.Ultimo().Titulo, QStringLiteral("Importar XMLs de CT-e"));
}

// O cancelamento com o nome que o sistema dá ao evento ("110111" + chave +
// sequência + "-procEventoCTe.xml"): ao lado do CT-e, ele entra cancelado;
// escolhido junto com o CT-e, a linha dele diz que foi lido com o CT-e;
// escolhido sozinho, a recusa diz o que fazer (não "não contém um CT-e").
TEST_F(CTImportaControlador, CancelamentoComONomeQueOSistemaDaAoEvento)
{
    const struct {
        const char* caso;
        bool escolheCTe, escolheEvento;
        int importados, recusados, situacao;
        const char* linhaEvento; // vazio: o evento não foi escolhido
    } casos[] = {
        {"os dois escolhidos", true, true, 1, 0, 4, "OK     @ARQ@: Cancelamento lido junto com o CT-e nº @N@."},
        {"só o CT-e, o evento ao lado", true, false, 1, 0, 4, ""},
        {"só o evento", false, true, 0, 1, 0,
         "RECUSADO  @ARQ@: Este arquivo é o cancelamento do CT-e de chave @CHAVE@, não o CT-e. Ponha o XML do CT-e na mesma "
         "pasta e importe o XML do CT-e: o cancelamento entra junto com ele."},
    };
    int numero = 70;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos.Limpa();
        TCTeXmlTeste x;
        x.Numero = ++numero;
        TEventoProcessadoTeste e;
        e.Sufixo = QStringLiteral("CTe");
        e.Chave = x.Chave();
        e.nProt = QStringLiteral("135260000000999");
        const QString texto = ComRespostasAssinadas(e.Xml());
        ASSERT_FALSE(texto.isEmpty()) << TCertificadosTeste::Instancia().Erro().toStdString();
        const QString nomeEvento = QStringLiteral("110111") + x.Chave() + QStringLiteral("001-procEventoCTe.xml");
        pasta.Grava(nomeEvento, texto.toUtf8());
        const QString nomeCTe = QStringLiteral("cte%1.xml").arg(numero);
        QStringList escolhidos;
        if (c.escolheCTe) escolhidos << Grava(nomeCTe, x);
        if (c.escolheEvento) escolhidos << pasta.Arquivo(nomeEvento);
        dialogos.RespondeArquivos(escolhidos).RespondeConfirma(true);
        EXPECT_EQ(NovoCTController()->ImportaXML(57), c.importados > 0);

        const QString relatorio = dialogos.Ultimo().Texto;
        EXPECT_TRUE(relatorio.startsWith(QStringLiteral("%1 importado(s), %2 recusado(s) — 0 por ser de terceiro — de %3 "
                                                        "arquivo(s).\r\n")
                                             .arg(c.importados)
                                             .arg(c.recusados)
                                             .arg(escolhidos.size())))
            << relatorio.toStdString();
        EXPECT_FALSE(relatorio.contains(QStringLiteral("não contém um CT-e"))) << relatorio.toStdString();
        const int id = NovoCTModel()->idPorChave(x.Chave());
        if (c.situacao > 0) {
            ASSERT_GT(id, 0) << relatorio.toStdString();
            // O cabeçalho fica com o protocolo da autorização; o do
            // cancelamento vai para o evento, como na estação que emitiu.
            EXPECT_EQ(Texto(QStringLiteral("SELECT SITUACAO || '|' || CSTAT || '|' || NPROT FROM CTE WHERE ID = %1").arg(id)),
                      QStringLiteral("4|135|135260000000123"));
            EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) || '|' || MAX(NPROT) FROM CTE_EVENTOS WHERE ID_CTE = %1").arg(id)),
                      QStringLiteral("1|135260000000999"));
            EXPECT_TRUE(relatorio.contains(QStringLiteral("OK     %1: CT-e recuperado").arg(nomeCTe))) << relatorio.toStdString();
            EXPECT_TRUE(relatorio.contains(QStringLiteral(" Está CANCELADO na SEFAZ."))) << relatorio.toStdString();
        } else {
            EXPECT_EQ(id, 0);
        }
        const QString linha = QString::fromUtf8(c.linhaEvento)
                                  .replace(QStringLiteral("@ARQ@"), nomeEvento)
                                  .replace(QStringLiteral("@N@"), QString::number(numero))
                                  .replace(QStringLiteral("@CHAVE@"), x.Chave());
        if (!linha.isEmpty()) {
            EXPECT_TRUE(relatorio.contains(QStringLiteral("\r\n") + linha)) << relatorio.toStdString();
        }
    }
}

// O cancelamento escolhido com o seu CT-e, que foi recusado (já estava no
// sistema): a linha do cancelamento diz isso, não manda importar o CT-e da
// mesma pasta, que acabou de ser escolhido.
TEST_F(CTImportaControlador, CancelamentoComOCTeRecusadoNaoMandaImportarDeNovo)
{
    TCTeXmlTeste x;
    x.Numero = 90;
    const QString nomeCTe = QStringLiteral("cte90.xml");
    dialogos.RespondeArquivos({Grava(nomeCTe, x)}).RespondeConfirma(true);
    ASSERT_TRUE(NovoCTController()->ImportaXML(57)) << dialogos.Ultimo().Texto.toStdString();

    TEventoProcessadoTeste e;
    e.Sufixo = QStringLiteral("CTe");
    e.Chave = x.Chave();
    e.nProt = QStringLiteral("135260000000999");
    const QString texto = ComRespostasAssinadas(e.Xml());
    ASSERT_FALSE(texto.isEmpty());
    const QString nomeEvento = QStringLiteral("110111") + x.Chave() + QStringLiteral("001-procEventoCTe.xml");
    pasta.Grava(nomeEvento, texto.toUtf8());
    dialogos.Limpa();
    dialogos.RespondeArquivos({pasta.Arquivo(nomeCTe), pasta.Arquivo(nomeEvento)}).RespondeConfirma(true);
    EXPECT_FALSE(NovoCTController()->ImportaXML(57));
    const QString relatorio = dialogos.Ultimo().Texto;
    EXPECT_EQ(dialogos.Ultimo().Tipo, TTipoDialogo::Aviso);
    EXPECT_TRUE(relatorio.contains(QStringLiteral("\r\nRECUSADO  %1: Este arquivo é o cancelamento do CT-e nº 90, que foi "
                                                  "recusado acima: o cancelamento só entra junto com o seu CT-e.")
                                       .arg(nomeEvento)))
        << relatorio.toStdString();
    EXPECT_FALSE(relatorio.contains(QStringLiteral("importe o XML do CT-e"))) << relatorio.toStdString();
}

}  // namespace ct_importa_controlador_test
