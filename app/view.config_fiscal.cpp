// Tela de configurações: aba "Fiscal" (modelos, séries e números, ambiente,
// contingência, certificado, pastas, exportação e testes de status).
#include "app/view.config.h"
#include "widgets/QuorForaDaTela.h"

#include "data/QuorConfig.h"
#include "data/QuorCore.h"
#include "widgets/libCombos.h"
#include "widgets/QuorOrdemTab.h"
#include "app/view.config_apoio.h"
#include "app/view.principal.h"
#include "bridge/QuorDox.h"
#include "platform/PastaPrograma.h"

#include <QDate>
#include <QFileInfo>
#include <QVBoxLayout>

using namespace ConfigTela;

namespace {

const QString CRLF = QStringLiteral("\r\n");

TStatusServico& StatusCTe()
{
    // Starts empty, which means the fiscal bridge is asked; btnTestarSEFAZCTeClick tests for that
    // on each query.
    static TStatusServico s;
    return s;
}

TStatusServico& StatusMDFe()
{
    // Kept apart from the CT-e one, so replacing one query leaves the other on the bridge.
    static TStatusServico s;
    return s;
}

// Paints the label red or back to normal and records the state in the "corErro" property, where it
// can be read without comparing colours. The label must have a parent, which is used without a
// null test.
void CorTexto(QLabel* rotulo, bool vermelho)
{
    // Starts from the parent's palette and not the label's own. The label's palette may still hold
    // the red from an earlier call, and then false could not remove it.
    QPalette p = rotulo->parentWidget()->palette();
    if (vermelho) p.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    rotulo->setPalette(p);
    rotulo->setProperty("corErro", vermelho);
}

// Inteiro do texto; `padrao` quando não é número.
int Inteiro(const QString& texto, int padrao)
{
    bool ok = false;
    // The whole text must be a number that fits an int: " 7 " gives 7, while "", "12a" and
    // "99999999999" give padrao.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

// This order, 55, 65, 57, 58, 67, is shared by the check boxes, series, numbers and active flags,
// which are matched by index alone. A change here has to be repeated in all of them.
const char* const NomesModelo[5] = {"NFe - 55", "NFCe - 65", "CTe - 57", "MDFe - 58", "CTeOs - 67"};

} // namespace

// Swaps the query used by the CT-e test button. Passing an empty value returns to the fiscal
// bridge.
void DefineStatusServicoCTe(TStatusServico status)
{
    StatusCTe() = std::move(status);
}

// The same for the MDF-e button, whose query is called with model 58.
void DefineStatusServicoMDFe(TStatusServico status)
{
    StatusMDFe() = std::move(status);
}

// Extracts the serial from a certificate list entry: "Name|1A2B " gives "1A2B". Only the first bar
// separates, and an entry without one is taken as the serial itself, trimmed.
QString SerialDoItem(const QString& item)
{
    const int barra = item.indexOf(QLatin1Char('|'));
    return (barra >= 0 ? item.mid(barra + 1) : item).trimmed();
}

// Creates the groups, places them on a grid, sets the Tab order and connects the events. It loads
// no values; CarregaFiscal does. The layout steps at the end work on groups that already exist, so
// a new group has to be added before them.
void TConfigView::MontaFiscal()
{
    QWidget* t = TabSheetFiscal;
    auto* g = new QGridLayout(t);
    QFormLayout* f = nullptr;

    QGroupBox* tipos = Grupo(t, QStringLiteral("Tipos de Documentos"), f);
    tipos->setObjectName(QStringLiteral("CheckGroupTiposFiscais"));
    // Index i ties each box to its model in NomesModelo; CarregaFiscal and SalvaFiscal rely on the
    // same position.
    for (int i = 0; i < 5; ++i) {
        CheckGroupTiposFiscais[size_t(i)] = new QCheckBox(QString::fromLatin1(NomesModelo[i]), tipos);
        f->addRow(CheckGroupTiposFiscais[size_t(i)]);
    }
    CheckBoxAmbienteProducao = Marca(tipos, "CheckBoxAmbienteProducao", QStringLiteral("Ambiente de Produção"));
    CheckBoxContigencia = Marca(tipos, "CheckBoxContigencia", QStringLiteral("Emissão em Contigência"));
    ComboBoxServidorOffline = Combo(tipos, "ComboBoxServidorOffline");
    ComboBoxServidorOffline->setToolTip(QStringLiteral("Só há necessidade de ser alterado se o \r\nServidor do Rio Grande "
                                                       "do Sul - RS, por\r\ncoincidência também estiver offline."));
    f->addRow(CheckBoxAmbienteProducao);
    f->addRow(CheckBoxContigencia);
    // The limits come from IConfigFiscal, so the screen has no separate copy of them that could
    // drift apart.
    SpinEditPrazoBalcao = Spin(tipos, "SpinEditPrazoBalcao", IConfigFiscal::PrazoBalcaoMinimo, IConfigFiscal::PrazoBalcaoMaximo);
    SpinEditPrazoBalcao->setSuffix(QStringLiteral(" s"));
    SpinEditPrazoBalcao->setToolTip(QStringLiteral("Tempo máximo de espera pela SEFAZ na venda do caixa (nesta "
                                                   "máquina).\r\nPassado ele sem resposta, o caixa emite a NFC-e em "
                                                   "contingência\r\ne o cliente leva o DANFCe na hora."));
    f->addRow(QStringLiteral("Espera da SEFAZ no caixa"), SpinEditPrazoBalcao);
    f->addRow(QStringLiteral("Servidor Offline (Utilizado em contigência)"), ComboBoxServidorOffline);

    QGroupBox* cert = Grupo(t, QStringLiteral("Certificado"), f);
    ComboBoxTipoCertificado = Combo(cert, "ComboBoxTipoCertificado");
    ComboBoxTipoCertificado->addItems({QStringLiteral("A1 - Arquivo .pfx"), QStringLiteral("A3 - Cartão + Leitor de Cartão USB")});
    EditCertificadoA1 = Edit(cert, "EditCertificadoA1");
    btnBuscaCertA1 = Botao(cert, "btnBuscaCertA1", QStringLiteral("..."));
    EditSenhaCertificado = Edit(cert, "EditSenhaCertificado", 150);
    // Hides the typed characters only. The real password is still in the field, since
    // CarregaFiscal puts it there and LeCertificado reads it back.
    EditSenhaCertificado->setEchoMode(QLineEdit::Password);
    EditArquivoCA = Edit(cert, "EditArquivoCA");
    EditArquivoCA->setToolTip(QStringLiteral("Arquivo PEM com as autoridades certificadoras a mais em que a\r\n"
                                             "comunicação com a Sefaz confia (proxy que inspeciona a conexão,\r\n"
                                             "ambiente de testes). Vazio: só as autoridades do sistema."));
    btnBuscaArquivoCA = Botao(cert, "btnBuscaArquivoCA", QStringLiteral("..."));
    ComboBoxSerialCertificadoWindows = Combo(cert, "ComboBoxSerialCertificadoWindows");
    // The zeros stand for "no certificate read", and LeCertificado returns to the same texts when
    // a reading is not possible.
    LabelVencimentoCertificado = Rotulo(cert, "LabelVencimentoCertificado", QStringLiteral("00/00/0000"));
    LabelCNPJCertificado = Rotulo(cert, "LabelCNPJCertificado", QStringLiteral("00.000.000/0000-00"));
    LabelRazaoCertificado = Rotulo(cert, "LabelRazaoCertificado");
    f->addRow(QStringLiteral("Tipo do Certificado"), ComboBoxTipoCertificado);
    f->addRow(QStringLiteral("Certificado A1"), ComBotao(cert, EditCertificadoA1, btnBuscaCertA1));
    f->addRow(QStringLiteral("Senha do Certificado"), EditSenhaCertificado);
    f->addRow(QStringLiteral("Autoridades extras (arquivo PEM)"), ComBotao(cert, EditArquivoCA, btnBuscaArquivoCA));
    f->addRow(QStringLiteral("Serial do certificado instalado no Windows"), ComboBoxSerialCertificadoWindows);
    f->addRow(QStringLiteral("Vencimento do Certificado"), LabelVencimentoCertificado);
    f->addRow(QStringLiteral("CNPJ do Certificado"), LabelCNPJCertificado);
    f->addRow(QStringLiteral("Razão do Certificado"), LabelRazaoCertificado);

    QGroupBox* locais = Grupo(t, QStringLiteral("Locais"), f);
    EditLocalSchemas = Edit(locais, "EditLocalSchemas");
    btnBuscaSchemas = Botao(locais, "btnBuscaSchemas", QStringLiteral("..."));
    EditLogoNFE = Edit(locais, "EditLogoNFE");
    EditLogoNFE->setToolTip(QStringLiteral("Imagem PNG com fundo branco, sem transparência.\r\nA logo é encaixada "
                                           "proporcionalmente numa caixa de\r\n~18 × 17 mm no DANFE e ~20 × 13 mm no "
                                           "cupom.\r\nUse algo entre quadrado e 3:2, com uns 300 × 250 px."));
    btnBuscaLogoNFE = Botao(locais, "btnBuscaLogoNFE", QStringLiteral("..."));
    EditArquivosFiscais = Edit(locais, "EditArquivosFiscais");
    EditArquivosFiscais->setToolTip(QStringLiteral("Pasta onde ficarão armazenados os xmls das notas\r\nfiscais, NFC, "
                                                   "NFE, MDF, CTE e CTEOS"));
    btnBuscaLocalArquivosFiscais = Botao(locais, "btnBuscaLocalArquivosFiscais", QStringLiteral("..."));
    EditLocalExportXml = Edit(locais, "EditLocalExportXml");
    btnBuscaLocalExportXml = Botao(locais, "btnBuscaLocalExportXml", QStringLiteral("..."));
    auto* exporta = new QWidget(locais);
    exporta->setObjectName(QStringLiteral("CheckGroupModelosExportAuto"));
    auto* he = new QHBoxLayout(exporta);
    he->setContentsMargins(0, 0, 0, 0);
    // These captions are also data: SalvaFiscal joins them into the stored list and CarregaFiscal
    // looks them up there. Changing one for looks would break the match with lists already saved.
    const char* const exportados[5] = {"55", "65", "57", "58", "67"};
    for (int i = 0; i < 5; ++i) {
        CheckGroupModelosExportAuto[size_t(i)] = new QCheckBox(QString::fromLatin1(exportados[i]), exporta);
        he->addWidget(CheckGroupModelosExportAuto[size_t(i)]);
    }
    f->addRow(QStringLiteral("Local Schemas"), ComBotao(locais, EditLocalSchemas, btnBuscaSchemas));
    f->addRow(QStringLiteral("Logo NFE (PNG, fundo branco, ~300 × 250 px)"), ComBotao(locais, EditLogoNFE, btnBuscaLogoNFE));
    f->addRow(QStringLiteral("Local Arquivos Fiscais"), ComBotao(locais, EditArquivosFiscais, btnBuscaLocalArquivosFiscais));
    f->addRow(QStringLiteral("Local padrão para exportar Documentos"),
              ComBotao(locais, EditLocalExportXml, btnBuscaLocalExportXml));
    f->addRow(QStringLiteral("Modelos para Exportar automaticamente"), exporta);

    QGroupBox* numeros = Grupo(t, QStringLiteral("Numerações"), f);
    // The captions contain accents and are converted with fromUtf8, while the object names further
    // down are plain ASCII and go through fromLatin1.
    const char* const serie[5] = {"Série NFe - 55 ", "Série NFC - 65 ", "Série CTe - 57 ", "Série MDFe - 58",
                                  "Série CTeOs - 67"};
    const char* const numero[5] = {"Número NFe - 55 ", "Número NFC - 65 ", "Número CTe - 57", "Número MDFe - 58",
                                   "Número CTeOs - 67 "};
    const char* const nomesSerie[5] = {"EditNFeSerie", "EditNFCSerie", "EditCTeSerie", "EditMDFeSerie", "EditCTeOsSerie"};
    const char* const nomesNumero[5] = {"EditNFeNumero", "EditNFCNumero", "EditCTeNumero", "EditMDFeNumero",
                                        "EditCTeOsNumero"};
    for (int i = 0; i < 5; ++i) {
        EditSerie[size_t(i)] = Edit(numeros, nomesSerie[i], 3);
        // a série de três dígitos inteira à vista
        EditSerie[size_t(i)]->setMinimumWidth(EditSerie[size_t(i)]->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
        // Nine digits at most, so the largest entry, 999999999, still fits the int that Inteiro
        // returns.
        EditNumero_[size_t(i)] = Edit(numeros, nomesNumero[i], 9);
        LigaTecla(EditSerie[size_t(i)], &TPadraoView::PadraoNumeroKeyPress);
        LigaTecla(EditNumero_[size_t(i)], &TPadraoView::PadraoNumeroKeyPress);
        f->addRow(QString::fromUtf8(serie[i]), EditSerie[size_t(i)]);
        f->addRow(QString::fromUtf8(numero[i]), EditNumero_[size_t(i)]);
    }

    QGroupBox* cupom = Grupo(t, QStringLiteral("Cupom da NFC"), f);
    EditLarguraNFC = Edit(cupom, "EditLarguraNFC", 5);
    EditMargEsqNFC = Edit(cupom, "EditMargEsqNFC", 5);
    EditMargCima = Edit(cupom, "EditMargCima", 5);
    EditMargemDireitaNFC = Edit(cupom, "EditMargemDireitaNFC", 5);
    EditMargemBaixo = Edit(cupom, "EditMargemBaixo", 5);
    f->addRow(QStringLiteral("Largura"), EditLarguraNFC);
    f->addRow(QStringLiteral("Margem Esquerda"), EditMargEsqNFC);
    f->addRow(QStringLiteral("Margem Cima"), EditMargCima);
    f->addRow(QStringLiteral("Margem Direita"), EditMargemDireitaNFC);
    f->addRow(QStringLiteral("Margem Baixo"), EditMargemBaixo);

    QGroupBox* outros = Grupo(t, QStringLiteral("NFC-e, contabilidade e documentos"), f);
    EditIDCSC = Edit(outros, "EditIDCSC", 6);
    EditCSC = Edit(outros, "EditCSC", 60);
    // O CSC é segredo como a senha do certificado: não aparece na tela.
    EditCSC->setEchoMode(QLineEdit::Password);
    EditCSC->setToolTip(QStringLiteral("O CSC gravado não é mostrado. Para trocá-lo, apague e digite o novo."));
    ComboBoxContabilidades = Combo(outros, "ComboBoxContabilidades");
    EditEmailContabilidade = Edit(outros, "EditEmailContabilidade", 120);
    ComboBoxDevolucaoRef = Combo(outros, "ComboBoxDevolucaoRef");
    // Itens longos: o combo não alarga a aba (a lista aberta mostra o texto todo).
    for (QComboBox* c : {ComboBoxDevolucaoRef, ComboBoxContabilidades})
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    EditCTeRNTRC = Edit(outros, "EditCTeRNTRC", 20);
    CheckBoxRepeteNCM = Marca(outros, "CheckBoxRepeteNCM", QStringLiteral("Item novo da NF repete o NCM/CEST do último lançado"));
    f->addRow(QStringLiteral("ID CSC"), EditIDCSC);
    f->addRow(QStringLiteral("CSC"), EditCSC);
    f->addRow(QStringLiteral("Contabilidades"), ComboBoxContabilidades);
    f->addRow(QStringLiteral("Email da Contabilidade"), EditEmailContabilidade);
    f->addRow(QStringLiteral("Devolução — referência da nota de origem"), ComboBoxDevolucaoRef);
    f->addRow(QStringLiteral("RNTRC (CT-e 57)"), EditCTeRNTRC);
    f->addRow(CheckBoxRepeteNCM);

    btnTestarSEFAZ = Botao(t, "btnTestarSEFAZ", QStringLiteral("Teste Sefaz NF"));
    btnTestarSEFAZCTe = Botao(t, "btnTestarSEFAZCTe", QStringLiteral("Teste Sefaz CTe"));
    btnTestarSEFAZMDFe = Botao(t, "btnTestarSEFAZMDFe", QStringLiteral("Teste Sefaz MDFe"));
    btnSalvarFiscal = Botao(t, "btnSalvarFiscal", QStringLiteral("Salvar"));
    // Os botões de procurar, estreitos: o lugar fica para o caminho.
    for (TBotao* b : {btnBuscaCertA1, btnBuscaArquivoCA, btnBuscaSchemas, btnBuscaLogoNFE, btnBuscaLocalArquivosFiscais,
                      btnBuscaLocalExportXml}) {
        // Botao sized these for common captions. The minimum is dropped and the width becomes that
        // of the caption plus 28 pixels, so a "..." measuring 12 gives a 40 pixel button.
        b->setMinimumWidth(0);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->Caption()) + 28);
    }
    // As legendas inteiras, em qualquer largura de janela.
    for (TBotao* b : {btnTestarSEFAZ, btnTestarSEFAZCTe, btnTestarSEFAZMDFe, btnSalvarFiscal})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->Caption()) + 16);
    QHBoxLayout* botoes = RodapeDaAba(t);
    botoes->addWidget(btnTestarSEFAZ);
    botoes->addWidget(btnTestarSEFAZCTe);
    botoes->addWidget(btnTestarSEFAZMDFe);
    botoes->addStretch(1);
    botoes->addWidget(btnSalvarFiscal);

    g->addWidget(tipos, 0, 0);
    // The numbering group spans rows 0 and 1 of the middle column, because its ten rows are about
    // as tall as the two groups stacked in the third column.
    g->addWidget(numeros, 0, 1, 2, 1);
    g->addWidget(outros, 0, 2);
    g->addWidget(cupom, 1, 2);
    // O certificado e as pastas com a largura toda da aba: o caminho inteiro
    // à vista (numa coluna de uma tela de 1024 pontos só se via o fim dele).
    g->addWidget(cert, 2, 0, 1, 3);
    g->addWidget(locais, 3, 0, 1, 3);
    // Row 4 is empty and takes the leftover height, so the groups are not pulled apart on a tall
    // window.
    g->setRowStretch(4, 1);
    // Três colunas de grupos numa tela de 1024 pontos: o rótulo comprido vai
    // acima do campo em vez de alargar a aba.
    for (QFormLayout* formulario : t->findChildren<QFormLayout*>())
        formulario->setRowWrapPolicy(QFormLayout::WrapLongRows);

    // O Tab na ordem em que a aba se lê: a primeira linha de grupos da
    // esquerda para a direita, depois o certificado, as pastas e os botões.
    EncadeiaTab({tipos, numeros, outros, cupom, cert, locais, btnTestarSEFAZ, btnTestarSEFAZCTe, btnTestarSEFAZMDFe,
                 btnSalvarFiscal});

    LigaTecla(EditIDCSC, &TPadraoView::PadraoNumeroKeyPress);
    ::LigaSaida(EditIDCSC, [this](QObject*) { EditIDCSCExit(); });
    ::LigaSaida(EditSenhaCertificado, [this](QObject*) { LeCertificado(true); });
    // The order matters: AtualizaTipoCertificado refills the list of installed certificates, and
    // LeCertificado then takes its serial from that list. Both are skipped during a load, when
    // CarregaFiscal calls them itself at the end.
    connect(ComboBoxTipoCertificado, &QComboBox::currentIndexChanged, this, [this] {
        if (m_carregando) return;
        AtualizaTipoCertificado();
        LeCertificado(true);
    });
    // Ignored while loading, because clearing and refilling the list also changes its index and
    // would read certificates the user did not choose.
    connect(ComboBoxSerialCertificadoWindows, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_carregando) LeCertificado(true);
    });
    connect(ComboBoxContabilidades, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_carregando) ComboBoxContabilidadesChange();
    });
    btnBuscaCertA1->OnClick = [this] { btnBuscaCertA1Click(); };
    btnBuscaArquivoCA->OnClick = [this] { btnBuscaArquivoCAClick(); };
    btnBuscaSchemas->OnClick = [this] { btnBuscaSchemasClick(); };
    btnBuscaLogoNFE->OnClick = [this] { btnBuscaLogoNFEClick(); };
    btnBuscaLocalArquivosFiscais->OnClick = [this] { btnBuscaLocalArquivosFiscaisClick(); };
    btnBuscaLocalExportXml->OnClick = [this] { btnBuscaLocalExportXmlClick(); };
    btnTestarSEFAZ->OnClick = [this] { btnTestarSEFAZClick(); };
    btnTestarSEFAZCTe->OnClick = [this] { btnTestarSEFAZCTeClick(); };
    btnTestarSEFAZMDFe->OnClick = [this] { btnTestarSEFAZMDFeClick(); };
    btnSalvarFiscal->OnClick = [this] { btnSalvarFiscalClick(); };
}

// Puts the stored fiscal settings on the screen. It also runs at the end of every SalvaFiscal, so
// it has to work on widgets that are already filled. The certificate comes last, because reading
// it needs the type, path, password and serial to be in place.
void TConfigView::CarregaFiscal()
{
    const bool carregando = m_carregando;
    m_carregando = true;
    // Restores m_carregando when the function ends, on an exception as well. It goes back to the
    // previous value and not to false, so a load inside another load does not enable the events
    // too soon.
    struct TFim {
        bool& f;
        bool v;
        ~TFim() { f = v; }
    } fim{m_carregando, carregando};

    // 1.
    ComboBoxServidorOffline->clear();
    // The combo was cleared first because this method runs again after each save; otherwise the
    // two entries would pile up. The entry's index is the value stored in Config.
    ComboBoxServidorOffline->addItems({QStringLiteral("Rio Grande do Sul - RS"), QStringLiteral("Âmbito Nacional - AN")});
    ComboComItensInteiros(ComboBoxServidorOffline);
    EditCertificadoA1->setText(Config->GetNFCertificadoA1());
    EditArquivoCA->setText(Config->GetNFArquivoCA());
    EditLocalSchemas->setText(Config->GetNFLocalSchemas());
    EditLogoNFE->setText(Config->GetNFLogoNFe());
    EditArquivosFiscais->setText(Config->GetNFLocalArquivos());
    EditLocalExportXml->setText(Config->GetNFLocalExportXML());
    // 2. Um modelo conta só inteiro, entre vírgulas ("5" não marca o 55).
    const QString lista = QStringLiteral(",") + Config->GetNFLocalExportModelos().trimmed() + QStringLiteral(",");
    for (QCheckBox* c : CheckGroupModelosExportAuto)
        c->setChecked(lista.contains(QStringLiteral(",") + c->text().trimmed() + QStringLiteral(",")));
    // 3.
    ComboBoxTipoCertificado->setCurrentIndex(Config->GetNFTipoCert() == 1 ? 1 : 0);
    EditSenhaCertificado->setText(Config->GetNFSenhaCert());
    // When the stored password cannot be decrypted here, the hint in the empty field says so.
    // SalvaFiscal treats that combination as "keep what is stored".
    EditSenhaCertificado->setPlaceholderText(
        Config->GetNFSenhaCertIlegivel()
            ? QStringLiteral("senha gravada com outra chave (\"Chave Cifra\"): digite de novo ou copie a chave")
            : QString());
    EditIDCSC->setText(Config->GetNFIdCSC());
    EditCSC->setText(Config->GetNFCSC());
    EditCSC->setPlaceholderText(
        Config->GetNFCSCIlegivel() ? QStringLiteral("CSC gravado com outra chave (\"Chave Cifra\"): digite de novo ou copie a chave")
                                   : QString());
    CheckBoxAmbienteProducao->setChecked(Config->GetNFAmbienteProducao());
    CheckBoxContigencia->setChecked(Config->GetNFContingencia());
    SpinEditPrazoBalcao->setValue(Config->GetNFCePrazoBalcao());
    const int offline = Config->GetNFServidorOffline();
    // A stored value outside the list selects nothing here, while the return reference further
    // down falls back to its first entry.
    ComboBoxServidorOffline->setCurrentIndex(offline >= 0 && offline < ComboBoxServidorOffline->count() ? offline : -1);
    ComboBoxDevolucaoRef->clear();
    ComboBoxDevolucaoRef->addItems({QStringLiteral("0 - Somente no cabeçalho (NFref) — regra atual"),
                                    QStringLiteral("1 - Cabeçalho e item (transição — manda os dois)"),
                                    QStringLiteral("2 - Somente no item (DFeReferenciado — depois da virada)")});
    // As três escolhas inteiras (a lista aberta também mostra o texto todo).
    ComboComItensInteiros(ComboBoxDevolucaoRef);
    const int devolucao = Config->GetNFDevolucaoRef();
    ComboBoxDevolucaoRef->setCurrentIndex(devolucao >= 0 && devolucao < ComboBoxDevolucaoRef->count() ? devolucao : 0);
    CheckBoxRepeteNCM->setChecked(Config->GetNFItemRepeteNCM());
    // Listed in the order of NomesModelo, not in numeric order: 57 comes after 65.
    const std::array<bool, 5> ativos{Config->GetNFAtiva55(), Config->GetNFAtiva65(), Config->GetNFAtiva57(),
                                     Config->GetNFAtiva58(), Config->GetNFAtiva67()};
    for (size_t i = 0; i < 5; ++i) CheckGroupTiposFiscais[i]->setChecked(ativos[i]);
    // 4. Os números vêm do banco agora: outra estação pode tê-los avançado.
    const std::array<int, 5> series{Config->GetNFSerie55(), Config->GetNFSerie65(), Config->GetNFSerie57(),
                                    Config->GetNFSerie58(), Config->GetNFSerie67()};
    for (size_t i = 0; i < 5; ++i) {
        // Remembers the number that was shown. SalvaFiscal compares with it to tell whether the
        // user changed the field and whether the counter has moved since.
        NumeroCarregado[i] = Config->RecarregaNFNumero(Modelos[i]);
        EditSerie[i]->setText(QString::number(series[i]));
        EditNumero_[i]->setText(QString::number(NumeroCarregado[i]));
    }
    EditCTeRNTRC->setText(Config->GetNFRNTRC());
    EditLarguraNFC->setText(QString::number(Config->GetNFCupomLargura()));
    EditMargEsqNFC->setText(QString::number(Config->GetNFCupomMargEsq()));
    EditMargCima->setText(QString::number(Config->GetNFCupomMargCima()));
    EditMargemDireitaNFC->setText(QString::number(Config->GetNFCupomMargDir()));
    EditMargemBaixo->setText(QString::number(Config->GetNFCupomMargBaixo()));
    // 5.
    {
        TQuorDB db;
        TListaCombo lista = db.CarregaComboBoxContabilidades();
        // Asks for the entry to be preselected by ID, using the accounting office stored in
        // Config.
        lista.Inicio = TListaCombo::TInicio::ID;
        lista.ID = Config->GetContabilidadeID();
        PoeNoCombo(ComboBoxContabilidades, lista);
    }
    EditEmailContabilidade->setText(Config->GetContabilidadeEmail());
    // Holds the e-mail registered for the selected office, which can differ from the stored one
    // shown in the field. ComboBoxContabilidadesChange compares the two to see whether the user
    // typed an address.
    m_emailDaContabilidade.clear();
    {
        TQuorDB db;
        // A negative ID from the combo is turned into 0 before it reaches the database.
        db.EmailContabilidade(std::max(0, ComboID(ComboBoxContabilidades)), m_emailDaContabilidade);
    }
    // 6.
    AtualizaTipoCertificado();
    // Reads without warnings, since the user has only opened or saved the screen. It must come
    // after AtualizaTipoCertificado, which fills the list that the serial is taken from.
    LeCertificado(false);
}

// Writes the tab to Config, treats the document numbers separately, and then reloads everything.
// Besides the save button, the three SEFAZ test buttons call it too, so a test also saves what is
// on the screen.
void TConfigView::SalvaFiscal()
{
    // 1.
    Config->SetNFCertificadoA1(EditCertificadoA1->text().trimmed());
    Config->SetNFArquivoCA(EditArquivoCA->text().trimmed());
    Config->SetNFLocalSchemas(EditLocalSchemas->text().trimmed());
    Config->SetNFLogoNFe(EditLogoNFE->text().trimmed());
    Config->SetNFLocalArquivos(EditArquivosFiscais->text().trimmed());
    Config->SetNFLocalExportXML(EditLocalExportXml->text().trimmed());
    QStringList exportar;
    for (QCheckBox* c : CheckGroupModelosExportAuto)
        if (c->isChecked()) exportar << c->text().trimmed();
    // Stored as "55,65", without spaces, which is the form CarregaFiscal searches. With no box
    // ticked the list is empty.
    Config->SetNFLocalExportModelos(exportar.join(QLatin1Char(',')));
    // For an A1 certificate SerialSelecionado returns an empty text, so the serial goes along only
    // with the A3 type.
    Config->SetNFSerialWindows(SerialSelecionado());
    Config->SetNFTipoCert(ComboBoxTipoCertificado->currentIndex());
    // Senha que esta máquina não decifrou e ninguém digitou: fica a gravada.
    const QString senha = EditSenhaCertificado->text().trimmed();
    // An empty field has two meanings. If the stored password could be read, empty means the user
    // erased it and it is saved empty; if it could not, empty means nobody retyped it and the
    // stored one stays.
    if (!(senha.isEmpty() && Config->GetNFSenhaCertIlegivel())) Config->SetNFSenhaCert(senha);
    Config->SetNFIdCSC(EditIDCSC->text().trimmed());
    // CSC que esta máquina não decifrou e ninguém digitou: fica o gravado.
    const QString csc = EditCSC->text().trimmed();
    // The same rule as for the password: only an empty field together with an unreadable stored
    // CSC skips the write.
    if (!(csc.isEmpty() && Config->GetNFCSCIlegivel())) Config->SetNFCSC(csc);
    Config->SetNFAmbienteProducao(CheckBoxAmbienteProducao->isChecked());
    Config->SetNFContingencia(CheckBoxContigencia->isChecked());
    Config->SetNFCePrazoBalcao(SpinEditPrazoBalcao->value());
    Config->SetNFServidorOffline(ComboBoxServidorOffline->currentIndex());
    Config->SetNFDevolucaoRef(ComboBoxDevolucaoRef->currentIndex());
    Config->SetNFItemRepeteNCM(CheckBoxRepeteNCM->isChecked());
    Config->SetNFAtiva55(CheckGroupTiposFiscais[0]->isChecked());
    Config->SetNFAtiva65(CheckGroupTiposFiscais[1]->isChecked());
    Config->SetNFAtiva57(CheckGroupTiposFiscais[2]->isChecked());
    Config->SetNFAtiva58(CheckGroupTiposFiscais[3]->isChecked());
    Config->SetNFAtiva67(CheckGroupTiposFiscais[4]->isChecked());
    // 2.
    Config->SetNFSerie55(Inteiro(EditSerie[0]->text(), 1));
    // A series that is empty or not a number is saved as 1.
    Config->SetNFSerie65(Inteiro(EditSerie[1]->text(), 1));
    Config->SetNFSerie57(Inteiro(EditSerie[2]->text(), 1));
    Config->SetNFSerie58(Inteiro(EditSerie[3]->text(), 1));
    Config->SetNFSerie67(Inteiro(EditSerie[4]->text(), 1));
    // 3. Número deixado como foi carregado nunca é regravado; o trocado só
    // entra se ninguém avançou o contador desde a carga.
    QStringList recusados;
    for (size_t i = 0; i < 5; ++i) {
        // Unreadable text falls back to the loaded number, so a field that was emptied counts as
        // unchanged and is skipped below.
        const int digitado = Inteiro(EditNumero_[i]->text(), NumeroCarregado[i]);
        if (digitado == NumeroCarregado[i]) continue;
        int atual = 0;
        // The loaded number goes along as the expected value. If 100 was loaded, the user typed
        // 150 and another station has meanwhile moved on to 120, the exchange is refused and the
        // message shows the current value. Zero or a negative entry is sent as 1.
        if (!Config->TrocaNFNumero(Modelos[i], NumeroCarregado[i], digitado <= 0 ? 1 : digitado, atual))
            recusados << QStringLiteral("%1: outra estação avançou para %2").arg(QString::fromLatin1(NomesModelo[i])).arg(atual);
    }
    // 4.
    Config->SetNFRNTRC(EditCTeRNTRC->text());
    // Empty or invalid measures fall back to a width of 280 and margins of 3.
    Config->SetNFCupomLargura(Inteiro(EditLarguraNFC->text(), 280));
    Config->SetNFCupomMargEsq(Inteiro(EditMargEsqNFC->text(), 3));
    Config->SetNFCupomMargCima(Inteiro(EditMargCima->text(), 3));
    Config->SetNFCupomMargDir(Inteiro(EditMargemDireitaNFC->text(), 3));
    Config->SetNFCupomMargBaixo(Inteiro(EditMargemBaixo->text(), 3));
    Config->SetContabilidadeID(std::max(0, ComboID(ComboBoxContabilidades)));
    Config->SetContabilidadeEmail(EditEmailContabilidade->text().trimmed());
    // 5.
    CarregaFiscal();
    GuardaAba(TabSheetFiscal);
    // Shown after the reload, so the fields behind the message already have the current numbers
    // and a second save compares against those.
    if (!recusados.isEmpty())
        Tools->Aviso(QStringLiteral("Numeração"),
                     QStringLiteral("O número digitado não foi gravado porque o contador mudou enquanto a tela estava "
                                    "aberta:") +
                         CRLF + recusados.join(CRLF) + CRLF + CRLF +
                         QStringLiteral("Confira o número mostrado agora e salve de novo se precisar."));
}

void TConfigView::btnSalvarFiscalClick()
{
    // Cleared so that each click on save warns again about a certificate of another company, even
    // if the warning was already given. It is only a warning, and the save goes on.
    AvisoCNPJDado = false;
    ConfereCNPJCertificado(true);
    SalvaFiscal();
    // Called after the save because the active models may have changed.
    if (PrincipalView) PrincipalView->AtualizaMenusFiscais();
    Tools->Sucesso(QStringLiteral("Configurações fiscais salvas com sucesso!"));
}

// Enables the fields that belong to the selected certificate type and, for A3, refills the list of
// installed certificates. LeCertificado must run afterwards, since the serial may have changed.
void TConfigView::AtualizaTipoCertificado()
{
    const bool repositorio = ComboBoxTipoCertificado->currentIndex() == 1;
    EditCertificadoA1->setEnabled(!repositorio);
    btnBuscaCertA1->setEnabled(!repositorio);
    ComboBoxSerialCertificadoWindows->setEnabled(repositorio);
    // For A1 the list is neither queried nor cleared; it is just disabled.
    if (!repositorio) return;
    const bool carregando = m_carregando;
    // clear() and addItems() change the current index, which would otherwise trigger a reading
    // with warnings in the middle of the refill.
    m_carregando = true;
    QStringList itens;
    int selecionado = 0;
    Dox->ListaCertificados(itens, selecionado);
    ComboBoxSerialCertificadoWindows->clear();
    ComboBoxSerialCertificadoWindows->addItems(itens);
    // An index beyond the list, such as 0 when there are no certificates, selects nothing.
    ComboBoxSerialCertificadoWindows->setCurrentIndex(selecionado < itens.size() ? selecionado : -1);
    m_carregando = carregando;
}

// Returns an empty text unless A3 is selected, even if the disabled list still shows an entry from
// before.
QString TConfigView::SerialSelecionado() const
{
    if (ComboBoxTipoCertificado->currentIndex() != 1) return QString();
    return SerialDoItem(ComboBoxSerialCertificadoWindows->currentText());
}

// Tries to read the selected certificate and updates the labels, the expiry date and the CNPJ
// check. When there is nothing to read, no password, or the reading fails, it returns to the blank
// state. avisar only decides whether messages are shown; the fields are updated either way.
void TConfigView::LeCertificado(bool avisar)
{
    // Anything but index 1 counts as A1, including a combo with no selection.
    const int tipo = ComboBoxTipoCertificado->currentIndex() == 1 ? 1 : 0;
    const QString arquivo = EditCertificadoA1->text().trimmed();
    const QString serial = SerialSelecionado();
    // O arquivo vale como a ponte o abre: relativo à pasta do programa.
    const bool haLeitura =
        tipo == 1 ? !serial.isEmpty() : (!arquivo.isEmpty() && QFileInfo(CaminhoPrograma(arquivo)).isFile());
    // Sem a senha o certificado não abre: uma mensagem só, que diz o que falta.
    const bool semSenha = EditSenhaCertificado->text().trimmed().isEmpty();
    if (haLeitura && !semSenha) {
        TDadosCert dados;
        if (Dox->LerCertificado(tipo, arquivo, EditSenhaCertificado->text(), serial, dados)) {
            const QString c = Tools->LimpaDoc(dados.CNPJ);
            // A different certificate deserves its own warning, so the "already warned" mark is
            // dropped when the CNPJ changes.
            if (c != CNPJCertificado) AvisoCNPJDado = false;
            CNPJCertificado = c;
            LabelCNPJCertificado->setText(Tools->FormataCNPJCPF(c));
            LabelRazaoCertificado->setText(dados.RazaoSocial);
            LabelVencimentoCertificado->setText(dados.DataVenc.toString(QStringLiteral("dd/MM/yyyy")));
            // The comparison is by day: a certificate that expires today is still shown in the
            // normal colour and turns red tomorrow.
            CorTexto(LabelVencimentoCertificado, dados.DataVenc.date() < QDate::currentDate());
            Config->SetNFCertificadoVencimento(dados.DataVenc);
            if (PrincipalView) PrincipalView->AtualizaVencimentoCertificado();
            // The issuer's CNPJ is filled in only while its field is empty, so a typed one is not
            // replaced. A certificate whose document does not have 14 characters is not used for
            // this.
            if (c.size() == 14 && Tools->LimpaDoc(EditCNPJ->text()).isEmpty()) {
                EditCNPJ->setText(Tools->FormataCNPJCPF(c));
                DefineCorFundo(EditCNPJ, CorCampoValido);
            }
            // Comes after the fill above, so a field just completed from the certificate matches
            // and gives no warning.
            ConfereCNPJCertificado(avisar);
            return;
        }
    }
    // Forgetting the CNPJ keeps ConfereCNPJCertificado from comparing the issuer with a
    // certificate that is no longer selected.
    CNPJCertificado.clear();
    AvisoCNPJDado = false;
    LabelCNPJCertificado->setText(QStringLiteral("00.000.000/0000-00"));
    CorTexto(LabelCNPJCertificado, false);
    LabelRazaoCertificado->clear();
    LabelVencimentoCertificado->setText(QStringLiteral("00/00/0000"));
    CorTexto(LabelVencimentoCertificado, false);
    // With no file or serial chosen there is no message at all. A missing password gets its own
    // message and the focus, and the general one is left for a reading that was tried and failed.
    if (haLeitura && avisar && semSenha) {
        Tools->Aviso(QStringLiteral("Certificado"),
                     QStringLiteral("Digite a senha do certificado para que ele seja lido."));
        EditSenhaCertificado->setFocus();
    } else if (haLeitura && avisar) {
        Tools->Aviso(QStringLiteral("Certificado"),
                     QStringLiteral("Não foi possível ler o certificado. Verifique o arquivo/serial e a senha."));
    }
}

// Compares the certificate's CNPJ with the one on the issuer tab and marks the label in red when
// they differ. AvisoCNPJDado limits the message to once per mismatch, until the documents agree,
// the certificate changes or the user saves.
void TConfigView::ConfereCNPJCertificado(bool avisar)
{
    const QString e = Tools->LimpaDoc(EditCNPJ->text());
    // Both documents must be complete, with 14 characters. A missing or half-typed one counts as
    // no conflict and takes the label back to its normal colour.
    if (CNPJCertificado.size() == 14 && e.size() == 14 && CNPJCertificado != e) {
        CorTexto(LabelCNPJCertificado, true);
        if (avisar && !AvisoCNPJDado) {
            AvisoCNPJDado = true;
            Tools->Aviso(QStringLiteral("Certificado"),
                         QStringLiteral("O CNPJ do certificado (") + Tools->FormataCNPJCPF(CNPJCertificado) +
                             QStringLiteral(") é diferente do ") + QStringLiteral("CNPJ do emissor (") +
                             Tools->FormataCNPJCPF(e) + QStringLiteral(").") + CRLF + CRLF +
                             QStringLiteral("A SEFAZ recusa a transmissão quando o certificado não pertence ao "
                                            "emitente. ") +
                             QStringLiteral("Confira o certificado selecionado ou o CNPJ na aba Emissor."));
        }
        return;
    }
    CorTexto(LabelCNPJCertificado, false);
    AvisoCNPJDado = false;
}

void TConfigView::btnBuscaCertA1Click()
{
    QString arquivo = EditCertificadoA1->text();
    // Cancelling leaves the path alone and does not read the certificate again.
    if (!Tools->AbreArquivo(QStringLiteral("Selecione o Certificado A1"), QStringLiteral("Certificado A1|*.pfx"), arquivo))
        return;
    EditCertificadoA1->setText(arquivo);
    // Setting the text by code starts no reading by itself, so it is requested here. If the
    // password is still empty, the user is asked for it.
    LeCertificado(true);
}

void TConfigView::btnBuscaArquivoCAClick()
{
    QString arquivo = EditArquivoCA->text();
    // arquivo carries the current path in and the chosen one out. The choice stays on the screen
    // until the tab is saved.
    if (Tools->AbreArquivo(QStringLiteral("Selecione o arquivo das autoridades certificadoras"),
                           QStringLiteral("Certificados PEM|*.pem;*.crt;*.cer"), arquivo))
        EditArquivoCA->setText(arquivo);
}

void TConfigView::btnBuscaSchemasClick()
{
    QString pasta = EditLocalSchemas->text();
    // As with the other folder buttons, a cancelled dialog keeps the old path.
    if (Tools->SelecionaPasta(QStringLiteral("Selecione a pasta dos Schemas"), pasta, false))
        EditLocalSchemas->setText(pasta);
}

void TConfigView::btnBuscaLocalArquivosFiscaisClick()
{
    QString pasta = EditArquivosFiscais->text();
    if (Tools->SelecionaPasta(QStringLiteral("Selecione a pasta dos arquivos fiscais (XMLs)"), pasta, false))
        EditArquivosFiscais->setText(pasta);
}

void TConfigView::btnBuscaLocalExportXmlClick()
{
    QString pasta = EditLocalExportXml->text();
    if (Tools->SelecionaPasta(QStringLiteral("Selecione a pasta da exportação automática (XML e PDF)"), pasta, false))
        EditLocalExportXml->setText(pasta);
}

void TConfigView::btnBuscaLogoNFEClick()
{
    QString arquivo = EditLogoNFE->text();
    // The filter offers PNG files only, the format that the field's caption asks for.
    if (Tools->AbreArquivo(QStringLiteral("Selecione o Logo da NF-e"), QStringLiteral("Imagem PNG|*.png"), arquivo))
        EditLogoNFE->setText(arquivo);
}

// Normalises the CSC identifier to six digits on leaving the field: "1" becomes "000001". Zero, a
// negative number or text that is not a number empties it.
void TConfigView::EditIDCSCExit()
{
    const int n = Inteiro(EditIDCSC->text(), 0);
    EditIDCSC->setText(n < 1 ? QString() : QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
}

void TConfigView::ComboBoxContabilidadesChange()
{
    // O e-mail acompanha a contabilidade escolhida só enquanto a caixa está
    // vazia ou tem o e-mail da contabilidade anterior: o que o usuário
    // digitou nela não é trocado.
    QString email;
    TQuorDB db;
    db.EmailContabilidade(std::max(0, ComboID(ComboBoxContabilidades)), email);
    const QString atual = EditEmailContabilidade->text().trimmed();
    // If the previous office had "a@x" registered, a field with "A@X" counts as untouched and
    // follows the new office, while "b@y" counts as typed and stays. Case and outer blanks are
    // ignored.
    const bool digitado = !atual.isEmpty() && atual.compare(m_emailDaContabilidade.trimmed(), Qt::CaseInsensitive) != 0;
    // Updated even when the typed address is kept, so the next change is compared with the office
    // now selected. It comes after the comparison, which needs the old value.
    m_emailDaContabilidade = email;
    if (!digitado) EditEmailContabilidade->setText(email);
}

// Shared by the three test buttons. Success and failure both show the returned text, only under a
// different heading.
void TConfigView::MostraStatus(bool ok, const QString& texto)
{
    if (ok) Tools->Sucesso(QStringLiteral("SEFAZ em operação!\r\n\r\n") + texto);
    else Tools->Aviso(QStringLiteral("Status do Serviço"),
                      QStringLiteral("A SEFAZ não confirmou o serviço em operação.\r\n\r\n") + texto);
}

void TConfigView::btnTestarSEFAZClick()
{
    // Saves first because the model below is read from Config; the test then follows what is
    // ticked on the screen.
    SalvaFiscal();
    QString texto;
    bool ok = false;
    // The NFC-e service is asked when model 65 is active, even if 55 is active too. With neither
    // active, 55 is used.
    const int modelo = Config->GetNFAtiva65() ? 65 : 55;
    EsperaForaDaTela(this, QStringLiteral("Consultando a SEFAZ..."),
                     [&] { ok = Dox->StatusServicoNF(modelo, texto); });
    MostraStatus(ok, texto);
}

void TConfigView::btnTestarSEFAZCTeClick()
{
    SalvaFiscal();
    QString texto;
    // O CT-e (57) quando está ligado; o CT-e OS (67) só quando é o único dos dois.
    const bool so67 = CheckGroupTiposFiscais[4]->isChecked() && !CheckGroupTiposFiscais[2]->isChecked();
    // With both models ticked, or neither, the query uses 57; only 67 alone gives 67.
    const int modelo = so67 ? 67 : 57;
    bool ok = false;
    EsperaForaDaTela(this, QStringLiteral("Consultando a SEFAZ..."), [&] {
        // A query set by DefineStatusServicoCTe takes precedence, and otherwise the fiscal bridge
        // is asked. Both fill texto and return whether the service is up.
        ok = StatusCTe() ? StatusCTe()(modelo, texto) : Dox->StatusServicoCTe(modelo, texto);
    });
    MostraStatus(ok, texto);
}

void TConfigView::btnTestarSEFAZMDFeClick()
{
    // As in the other tests, the tab is saved and reloaded before the query, so a refused document
    // number is reported first.
    SalvaFiscal();
    QString texto;
    // Os testes da tela trocam a consulta; senão, a da ponte fiscal.
    bool ok = false;
    EsperaForaDaTela(this, QStringLiteral("Consultando a SEFAZ..."),
                     [&] { ok = StatusMDFe() ? StatusMDFe()(58, texto) : Dox->StatusServicoMDFe(texto); });
    MostraStatus(ok, texto);
}
